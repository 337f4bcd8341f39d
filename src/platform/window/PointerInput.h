#pragma once
// The mouse and the touch screen as input sources. Each press (the mouse's left button, every finger)
// is sorted once, by what it lands on:
//   - an on-screen widget (a button, the joystick): the press goes to that widget alone, for as long as
//     it is held, so one thumb can steer with the joystick while another holds the gas or fire button;
//   - anything else (the world, a picture): the first such press is the pointer Input knows
//     (Input::feedPointer, for drags that turn a model and for the immediate-mode GUI's buttons), and
//     every such press turns the view through "Mouse X"/"Mouse Y" as it moves.
//
// Positions are screen pixels (the drawable's, top-left origin), the same pixels the canvases are laid
// out in. Events may come at any time; feed() hands them to the engine once before each frame, and a
// press that went down and up between two frames still counts as one press and one release.

#include "platform/input/Input.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <vector>

namespace nr {

class Engine;
class SceneObject;
class PointerHandler;

class PointerInput {
  public:
    /// "Mouse X"/"Mouse Y" per pixel of drag (or of locked-cursor motion).
    static constexpr float kLookPerPixel = 0.1f;
    enum class MouseButton { Left, Middle, Right };

    /// Feeds `input` through a source of its own (the look axes, the mouse's fire buttons).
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
    void releaseAll(Engine& engine);

    /// Once before each frame: presses to their widgets, the pointer to Input, the look axes.
    void feed(Engine& engine, Vec2 screenSize);

    /// The topmost widget at a screen point over every active canvas (higher sorting order first), or
    /// nullptr when the point is over the world.
    static SceneObject* widgetAt(Engine& engine, Vec2 point, Vec2 screenSize);
    /// Presses held now (the mouse's and the fingers').
    size_t contacts() const { return contacts_.size(); }

  private:
    static constexpr int64_t kMouse = INT64_MIN;  // the mouse's press among the fingers
    enum class Kind { New, Widget, Pointer, Look };
    struct Contact {
        int64_t id = 0;
        Kind kind = Kind::New;
        Vec2 position, fedPosition;
        bool up = false;
        SceneObject* target = nullptr;  // compared only, never followed after the frame it was found
        std::vector<PointerHandler*> handlers;
    };
    // Input's pointer: one press at a time, fed to Input a frame after it landed (so that the jump from
    // where the pointer was before is not taken as a drag) and released a frame after it went up (so
    // that a tap between two frames is seen).
    struct Pointer {
        int64_t contact = 0;
        bool active = false;  // a contact is the pointer
        bool landed = false;  // Input was told where it is
        bool fedHeld = false;
        Vec2 position, fedPosition;
    };
    Contact* find(int64_t id);
    void down(int64_t id, Vec2 position);
    void move(int64_t id, Vec2 position);
    void up(int64_t id, Vec2 position);
    /// Widget and look contacts; returns the look contacts' motion in pixels.
    Vec2 feedContacts(Engine& engine, Vec2 screenSize);
    /// Input's pointer; returns its motion in pixels while held.
    Vec2 feedPointer(Engine& engine, Vec2 screenSize);

    Input& input_;
    Input::SourceId source_;
    std::vector<Contact> contacts_;
    Pointer pointer_;
    Vec2 mousePosition_;
    Vec2 relative_;
    bool rightHeld_ = false, rightPending_ = false;
    bool leftHeld_ = false;
};

}  // namespace nr
