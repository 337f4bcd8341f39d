/*
 * Flips a switch and passes the change on: a pointer release inside the widget leads to click(),
 * then setIsOn(), which updates the graphic before it calls the listeners. Only click() asks
 * pressable(), so code can set a switch that the player cannot press.
 */
#include "platform/ui/Toggle.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

bool Toggle::pressable() const {
    return object() && !destroyed() && object()->activeInHierarchy() && interactable && enabled();
}

void Toggle::click() {
    if (pressable()) setIsOn(!isOn);
}

void Toggle::setIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    showGraphic();
    // A listener may call addListener, which can reallocate listeners_.
    auto copy = listeners_;
    for (auto& fn : copy)
        if (fn) fn(isOn);
}

void Toggle::showGraphic() {
    if (graphic && !graphic->destroyed()) graphic->setActive(isOn);
}

void Toggle::onDisable() {
    if (Engine::exists()) Engine::current().input().forgetHandler(this);
}

void Toggle::onPointerUp(bool inside) {
    if (inside) click();
}

}  // namespace nr

using nr::Toggle;
NR_REGISTER(Toggle, c) {
    c.field("isOn", &Toggle::isOn);
    c.field("interactable", &Toggle::interactable);
    c.field("graphic", &Toggle::graphic);
    c.op("click", &Toggle::click);
    c.op("setIsOn", &Toggle::setIsOn);
}
