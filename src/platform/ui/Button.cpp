/*
 * Turns pointer events and calls from code into button presses, releases and clicks, each running
 * its scene bindings and then its code listeners. The held state in pressed_ ties them together: a
 * press sets it, a release clears it, and a pointer click needs it to have been set. Disabling the
 * button goes through the same release path.
 */
#include "platform/ui/Button.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/Console.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace nr {

bool Button::pressable() const {
    return object() && !destroyed() && object()->activeInHierarchy() && interactable && enabled();
}

bool Button::onScreen() const {
    return object() && (object()->getComponent<UIRect>() || object()->getComponent<Image>());
}

// An empty result means the button is accepted, which includes one with no rectangle, picture or
// label at all.
std::string Button::validate() const {
    if (!object() || onScreen()) return {};
    if (object()->getComponentInChildren<Text>(true) || object()->getComponentInChildren<Image>(true))
        return "a button that shows a label or picture needs a picture (Image) or a size (UIRect) of its "
               "own; a helper button, clicked in code, has neither and shows nothing";
    return {};
}

void Button::run(const std::vector<Binding>& bindings, const char* list,
                 const std::vector<std::function<void()>>& listeners) {
    // A handler may add listeners or hide this button: every handler present at the start runs once.
    size_t nb = bindings.size();
    // The first limit leaves out bindings added during the loop, the second stops if the list
    // shrinks. With two bindings, if the first empties the list, i = 1 fails 1 < 0 and the loop
    // ends.
    for (size_t i = 0; i < nb && i < bindings.size(); ++i) bindings[i].invoke(object(), list, int(i));
    // Copied after the bindings have run, so a listener added by a binding still runs this time,
    // while one added by a listener waits for the next.
    auto copy = listeners;
    for (auto& fn : copy)
        if (fn) fn();
}

void Button::click() {
    if (!pressable()) {
        logDebug("button '{}': click ignored, not pressable", object() ? object()->path() : "?");
        return;
    }
    run(onClick, "onClick", clickListeners_);
}

void Button::pressDown() {
    if (pressed_ || !pressable()) return;
    // Set before any handler runs, so a handler that calls pressDown again returns at once.
    pressed_ = true;
    pressChanged(true);
    run(onPress, "onPress", pressListeners_);
}

void Button::releaseUp() {
    if (!pressed_) return;
    pressed_ = false;
    pressChanged(false);
    run(onRelease, "onRelease", releaseListeners_);
}

void Button::removeAllListeners() {
    clickListeners_.clear();
    pressListeners_.clear();
    releaseListeners_.clear();
}

Color Button::currentColor() const {
    // Tested first, so a held button that stops being interactable shows the disabled colour.
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::onDisable() {
    // A held control that disappears lets go, so nothing it drives stays on.
    releaseUp();
    if (Engine::exists()) Engine::current().input().forgetHandler(this);
}

void Button::onPointerDown() {
    pressDown();
}

void Button::onPointerUp(bool inside) {
    // Saved because releaseUp clears pressed_. Release handlers run before the click, and click
    // checks pressable again, so a handler that disables the button prevents the click.
    bool wasPressed = pressed_;
    releaseUp();
    if (inside && wasPressed) click();
}

}  // namespace nr

using nr::Button;
NR_REGISTER(Button, c) {
    c.field("interactable", &Button::interactable);
    c.field("onClick", &Button::onClick);
    c.field("onPress", &Button::onPress);
    c.field("onRelease", &Button::onRelease);
    c.field("normalColor", &Button::normalColor);
    c.field("pressedColor", &Button::pressedColor);
    c.field("disabledColor", &Button::disabledColor);
    c.op("click", &Button::click);
    c.op("pressDown", &Button::pressDown);
    c.op("releaseUp", &Button::releaseUp);
}
