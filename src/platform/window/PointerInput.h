#pragma once
// The mouse and the touch screen as the window hands them over: the mouse's left button and every
// finger are contacts that Input tracks and routes (to the widget they land on, or to the pointer and
// the view), and the mouse's other buttons are an input source of their own: the right button is
// "Fire2", and while the cursor is locked (flying with the mouse) the left button is "Fire1" and points
// at nothing, and the cursor's motion turns the view.
//
// Positions are screen pixels (the drawable's, top-left origin), the same pixels the canvases are laid
// out in. Events may come at any time; Input sorts the contacts out when the next frame begins.

#include "platform/input/Input.h"
#include "platform/math/Math.h"

#include <cstdint>

namespace nr {

class PointerInput {
  public:
    enum class MouseButton { Left, Middle, Right };

    /// Feeds `input` (the mouse's buttons through a source of their own).
    explicit PointerInput(Input& input);
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    /// The mouse moved to `position`.
    void mouseMove(Vec2 position);
    /// A mouse button went down or up at `position`.
    void mouseButton(MouseButton button, bool down, Vec2 position);
    /// Motion while the cursor is locked (relative mode): turns the view without a press.
    void mouseRelative(Vec2 delta);
    /// A finger touched, moved or left the screen; `finger` tells the fingers apart.
    void fingerDown(int64_t finger, Vec2 position);
    void fingerMove(int64_t finger, Vec2 position);
    void fingerUp(int64_t finger, Vec2 position);
    /// Lets go of everything (focus lost): held widgets get their release.
    void releaseAll();

    /// Once before each frame: the mouse's buttons to Input.
    void feed();

  private:
    Input& input_;
    Input::SourceId source_;
    bool rightHeld_ = false, rightPending_ = false;
    bool leftHeld_ = false;
};

}  // namespace nr
