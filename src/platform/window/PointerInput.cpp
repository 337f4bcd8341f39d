/*
 * Passes mouse and finger positions on to Input as contacts straight away, but only records the
 * state of the left and right buttons. feed() then rebuilds this source's axes from that record.
 */
#include "platform/window/PointerInput.h"

namespace nr {

PointerInput::PointerInput(Input& input) : input_(input), source_(input.addSource("mouse buttons")) {}

PointerInput::~PointerInput() {
    input_.removeSource(source_);
}

void PointerInput::mouseMove(Vec2 position) {
    input_.contactMove(Input::kMouse, position);
}

void PointerInput::mouseButton(MouseButton button, bool isDown, Vec2 position) {
    mouseMove(position);
    if (button == MouseButton::Right) {
        rightHeld_ = isDown;
        // Outlasts the button's release, so a click that goes down and up between two feed() calls
        // still gives Fire2 for one feed.
        if (isDown) rightPending_ = true;
        return;
    }
    if (button != MouseButton::Left) return;
    // Recorded before the lock is tested, so a button already held when the cursor locks counts at
    // the next feed().
    leftHeld_ = isDown;
    // With the cursor locked the left button fires; it points at nothing.
    if (input_.cursorLocked()) return;
    if (isDown)
        input_.contactDown(Input::kMouse, position);
    else
        input_.contactUp(Input::kMouse, position);
}

void PointerInput::mouseRelative(Vec2 delta) {
    input_.lookBy(delta);
}

void PointerInput::fingerDown(int64_t finger, Vec2 position) {
    input_.contactDown(finger, position);
}

void PointerInput::fingerMove(int64_t finger, Vec2 position) {
    input_.contactMove(finger, position);
}

void PointerInput::fingerUp(int64_t finger, Vec2 position) {
    input_.contactUp(finger, position);
}

void PointerInput::releaseAll() {
    leftHeld_ = rightHeld_ = rightPending_ = false;
    input_.releaseContacts();
    input_.clearSource(source_);
}

void PointerInput::feed() {
    // Starting from nothing means a released button needs no clearing of its own.
    input_.clearSource(source_);
    if (input_.cursorLocked() && leftHeld_) input_.setAxisSource(source_, "Fire1", 1);
    if (rightHeld_ || rightPending_) input_.setAxisSource(source_, "Fire2", 1);
    rightPending_ = false;
}

}  // namespace nr
