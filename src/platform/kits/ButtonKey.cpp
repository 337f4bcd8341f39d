/*
 * Polls the frame's combined input and turns it into calls on the Button found in awake. A click
 * needs only the press edge, while hold mode pairs pressDown with releaseUp. holding_ marks a
 * press still owed its release, which update or onDisable delivers.
 */
#include "platform/kits/ButtonKey.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"

namespace nr {

void ButtonKey::awake() {
    button_ = object()->getComponent<Button>();
    if (!button_) logError("ButtonKey on \"{}\": the object carries no Button to press", object()->path());
}

bool ButtonKey::down() const {
    const Input& in = Engine::current().input();
    return (!key.empty() && in.getKey(key)) || (!input.empty() && in.getButton(input));
}

bool ButtonKey::wentDown() const {
    const Input& in = Engine::current().input();
    // Edges are separate: pressing input while key is already held clicks again.
    return (!key.empty() && in.getKeyDown(key)) || (!input.empty() && in.getButtonDown(input));
}

void ButtonKey::update() {
    if (!button_ || button_->destroyed()) return;
    if (!hold) {
        if (wentDown()) button_->click();
        return;
    }
    const bool held = down();
    // Tested every frame, so a shortcut already held presses once the button becomes pressable;
    // the release below skips that test.
    if (held && !holding_ && button_->pressable()) {
        holding_ = true;
        button_->pressDown();
    } else if (!held && holding_) {
        holding_ = false;
        button_->releaseUp();
    }
}

void ButtonKey::onDisable() {
    if (holding_ && button_ && !button_->destroyed()) button_->releaseUp();
    // A key still down after re-enabling can then press anew.
    holding_ = false;
}

NR_REGISTER(ButtonKey, c) {
    c.field("key", &ButtonKey::key);
    c.field("input", &ButtonKey::input);
    c.field("hold", &ButtonKey::hold);
}

}  // namespace nr
