#pragma once
// Input: named axes and buttons, keys and the pointer, fed by every source alike — keyboard and mouse,
// gamepad and touch from the window, on-screen widgets (joystick, hold buttons) and scenario scripts.
//
// Each source writes its own values (setAxisSource, setKeySource) whenever it likes; beginFrame, the
// first step of every frame, combines them once: an axis takes the value of largest magnitude over
// all sources, a key is down when any source holds it. Behaviours read that frame's state, so they
// cannot tell the sources apart, and "went down this frame" compares with the frame before.
//
// Axes and buttons share one set of names ("Horizontal", "Vertical", "Mouse X", "Mouse Y", "Forward",
// "Fire1", "Fire2"): a button is held while its value is not 0, so a held button reads as an axis too.
// Keys ("Escape", "C") are separate and their names are matched without regard to case.
//
// The window hands over every contact with the screen as it happens — the mouse's press and each
// finger's, in screen pixels — and beginFrame sorts each new one once, by what the canvas hit test
// finds where it went down:
//   - an on-screen widget (a button, the joystick): the contact goes to that widget alone for as long
//     as it is held, so one thumb can steer with the joystick while another holds the gas or fire button;
//   - anything else (the world, a picture): the first such contact is the pointer (pointer(),
//     dragging(), the immediate-mode GUI's buttons), and every such contact turns the view through
//     "Mouse X"/"Mouse Y" as it moves.
// A contact that went down and up between two frames still counts as one press and one release.

#include "platform/math/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class CanvasHitTest;
class Engine;
class Gone;

/// How the player set up the controls (the settings screen); the sources and widgets read it.
struct ControlOptions {
    /// Steering response: the ramped steering keys move this many times faster, and the gamepad's
    /// steering stick answers on a curve bent by it (1: as designed; 0.5 to 2).
    float steerSensitivity = 1;
    /// Gamepad stick travel that reads as 0 (0 to 0.5).
    float stickDeadZone = 0.2f;
    /// Size of the on-screen driving and walking controls (1: as designed; 0.5 to 1.5).
    float touchScale = 1;
    /// The on-screen controls mirrored left to right, for the left hand.
    bool touchLeftHanded = false;
    friend bool operator==(const ControlOptions&, const ControlOptions&) = default;
};
class SceneObject;
class PointerHandler;

/// The pointer (mouse or first touch) in this frame.
struct PointerState {
    Vec2 position;                // screen pixels, top-left origin
    Vec2 delta;                   // movement since the last frame, screen pixels, y down
    bool pressed = false;         // held in this frame
    bool wentDown = false;        // pressed in this frame and not in the last
    bool wentUp = false;          // released in this frame
    SceneObject* over = nullptr;  // the object under the pointer
};

class Input {
  public:
    using SourceId = int;
    /// The scripted source that hold/release/tapKey write into.
    static constexpr SourceId kScript = 0;
    /// Tells contacts apart: a finger's id, or the mouse's.
    using ContactId = int64_t;
    static constexpr ContactId kMouse = INT64_MIN;
    /// "Mouse X"/"Mouse Y" per pixel of drag (or of locked-cursor motion).
    static constexpr float kLookPerPixel = 0.1f;

    /// Hit-tests contacts over the canvases of `engine`'s scenes, which must outlive it.
    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- reading (this frame's combined state) ------------------------------------------------------
    /// Value of an axis or button; 0 when no source feeds it.
    float getAxis(std::string_view name) const;
    /// The button (or axis) is held: its value is not 0.
    bool getButton(std::string_view name) const;
    /// Held in this frame and not in the last.
    bool getButtonDown(std::string_view name) const;
    /// Held in the last frame and not in this one.
    bool getButtonUp(std::string_view name) const;
    /// The key ("Escape", "C", ...) is down; Down and Up: it went down or up this frame.
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;
    bool getKeyUp(std::string_view key) const;

    /// This frame's pointer: position, movement, held, and whether it went down or up.
    const PointerState& pointer() const { return pointer_; }
    /// The object the held pointer went down on (nullptr when the pointer is up).
    SceneObject* pressTarget() const { return pointer_.pressed ? press_.object : nullptr; }
    /// The pointer is held and went down on `obj` or on one of its descendants (drag to turn, to look).
    bool dragging(const SceneObject* obj) const;
    /// The held pointer belongs to an on-screen widget (a button, a joystick), not to the world.
    bool pointerOnWidget() const { return pointer_.pressed && !press_.handlers.empty(); }

    // --- the scripted source --------------------------------------------------------------------------
    /// Holds an axis or button at a value until released.
    void hold(std::string_view name, float value);
    void release(std::string_view name);
    /// The key is down for the next frame only.
    void tapKey(std::string_view key);
    /// One frame of pointer drag over `over` by (dx, dy) "Mouse X"/"Mouse Y" units (y up): a widget on
    /// the object takes it as a touch drag of that many pixels; otherwise it feeds "Mouse X"/"Mouse Y".
    void drag(SceneObject* over, float dx, float dy);

    // --- sources ----------------------------------------------------------------------------------------
    /// A new source (the window's keyboard, a gamepad, a widget); its values count until removed.
    SourceId addSource(std::string label);
    /// Forgets a source and its values; its id may be given out again.
    void removeSource(SourceId id);
    /// Sets this source's value of an axis or button (0 is kept as 0: it holds nothing).
    void setAxisSource(SourceId id, std::string_view name, float value);
    /// This source's values of the axis are what it wants, which the axis then moves to at full travel
    /// in `seconds` (and back to 0 as fast when let go), as analogue axes of desktop games ramp their
    /// keys: a tapped steering key turns the wheels a little, a held one all the way. 0 or less: at once.
    /// "Horizontal" (steering) ramps faster or slower with the steering sensitivity.
    void setAxisRamp(SourceId id, std::string_view name, float seconds);
    void clearAxisSource(SourceId id, std::string_view name);
    void setKeySource(SourceId id, std::string_view key, bool down);
    /// Drops every value of one source (a widget that stops feeding).
    void clearSource(SourceId id);

    // --- contacts: the window's mouse and fingers, screen pixels, whenever they happen ----------------
    /// A contact began at `position` (a second down of the same id ends the first).
    void contactDown(ContactId id, Vec2 position);
    /// A held contact moved; the mouse (kMouse) is followed while up too, so that its next press
    /// starts where the pointer is.
    void contactMove(ContactId id, Vec2 position);
    void contactUp(ContactId id, Vec2 position);
    /// Motion of a locked cursor: turns the view without a press, while the cursor stays locked.
    void lookBy(Vec2 pixels);
    /// Lets go of every contact now (the window lost focus): held widgets get their release.
    void releaseContacts();
    /// Contacts held now.
    size_t contacts() const { return contacts_.size(); }

    /// A widget that stops running calls this, so the pointer never reaches it again.
    void forgetHandler(PointerHandler* handler);
    /// Lets go of the objects and widgets `gone` names (the engine is about to free them): a held press
    /// on one goes on with no object under it, and the pointer is over nothing.
    void forget(const Gone& gone);

    /// Size of the screen the pointer's pixels refer to (1920×1080 until the window says otherwise).
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }
    /// The player's control options; a change counts from the next frame (the ramps, the gamepad) or
    /// the next layout (the on-screen controls). Values are brought into their ranges.
    void setControlOptions(const ControlOptions& options);
    const ControlOptions& controlOptions() const { return controlOptions_; }
    /// Grows by one at every change of the control options, so that readers re-apply only then.
    int controlOptionsRevision() const { return controlRevision_; }
    /// Behaviours ask for a locked (hidden, captured) cursor; the window applies it.
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorLocked() const { return cursorLocked_; }

    /// Frame step 1: sends the contacts and the pointer to widgets, moves the ramped axes on by the
    /// frame's real time, then combines every source into this frame's state.
    void beginFrame(double realDt = 0);

  private:
    struct CaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct Ramp {
        float perSecond = 0;
        float value = 0;
    };
    struct Source {
        std::string label;
        bool live = false;
        std::map<std::string, float, std::less<>> axes;  // of a ramped axis: the value it moves to
        std::set<std::string, CaseLess> keys;
        std::map<std::string, Ramp, std::less<>> ramps;
    };
    struct AxisState {
        float value = 0;
        bool held = false;
        bool wasHeld = false;
    };
    struct KeyState {
        bool down = false;
        bool wasDown = false;
    };
    // An object the pointer is on, with what was learnt about it while it surely existed: its
    // ancestors (compared, never followed) and its widgets (scrubbed when they stop running).
    struct PointerTarget {
        SceneObject* object = nullptr;
        std::vector<const SceneObject*> chain;
        std::vector<PointerHandler*> handlers;
    };
    struct ScriptedDrag {
        bool pending = false;
        PointerTarget target;
        Vec2 delta;  // pixels, y down
        Vec2 mouse;  // "Mouse X"/"Mouse Y"
    };
    enum class ContactKind { New, Widget, Pointer, Look };
    struct Contact {
        ContactId id = 0;
        ContactKind kind = ContactKind::New;
        Vec2 position, fedPosition;
        bool up = false;
        SceneObject* target = nullptr;  // compared only, never followed after the frame it was found
        std::vector<PointerHandler*> handlers;
    };
    // The contact that is the pointer: one at a time, given to the pointer a frame after it landed (so
    // that the jump from where the pointer was before is not taken as a drag) and released a frame
    // after it went up (so that a tap between two frames is seen).
    struct ContactPointer {
        ContactId contact = 0;
        bool active = false;  // a contact is the pointer
        bool landed = false;  // the pointer was told where it is
        bool fedHeld = false;
        Vec2 position, fedPosition;
    };

    static PointerTarget targetOf(SceneObject* obj);
    Source* source(SourceId id);
    Contact* findContact(ContactId id);
    /// The topmost widget at a screen point, laid out anew after any widget heard the pointer.
    SceneObject* widgetAt(Vec2 point);
    /// Widget and look contacts; returns the look contacts' motion in pixels.
    Vec2 routeContacts();
    /// The contact that is the pointer, to the pointer; returns its motion in pixels while held.
    Vec2 feedContactPointer();
    void feedPointer(Vec2 position, bool pressed, SceneObject* over);
    void updatePointer();
    void moveRamps(float dt);
    void combine();
    template <class F>
    void dispatch(const std::vector<PointerHandler*>& handlers, F f);

    Engine& engine_;
    std::vector<Source> sources_;
    std::map<std::string, AxisState, std::less<>> axes_;
    std::map<std::string, KeyState, CaseLess> keys_;
    std::vector<std::string> pendingTaps_;

    PointerState pointer_;
    PointerTarget press_;  // what the held pointer went down on
    PointerTarget fed_;    // what the pointer is over this frame
    Vec2 fedPosition_;
    bool fedPressed_ = false;
    ScriptedDrag drag_;
    std::vector<PointerHandler*> dispatching_;

    std::vector<Contact> contacts_;
    ContactPointer contactPointer_;
    Vec2 mousePosition_;
    Vec2 lookBy_;
    std::unique_ptr<CanvasHitTest> hits_;
    bool hitsFresh_ = false;

    Vec2 screenSize_{1920, 1080};
    bool cursorLocked_ = false;
    ControlOptions controlOptions_;
    int controlRevision_ = 0;
};

}  // namespace nr
