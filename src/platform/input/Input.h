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

#include "platform/math/Math.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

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

    Input();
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
    void clearAxisSource(SourceId id, std::string_view name);
    void setKeySource(SourceId id, std::string_view key, bool down);
    /// Drops every value of one source (a widget that stops feeding).
    void clearSource(SourceId id);

    /// The window's pointer, once before every frame: position in screen pixels, held or not, and the
    /// object under it (hit-tested by the window: a widget, or a world object).
    void feedPointer(Vec2 position, bool pressed, SceneObject* over);
    /// A widget that stops running calls this, so the pointer never reaches it again.
    void forgetHandler(PointerHandler* handler);

    /// Size of the screen the pointer's pixels refer to (1920×1080 until the window says otherwise).
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }
    /// Behaviours ask for a locked (hidden, captured) cursor; the window applies it.
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorLocked() const { return cursorLocked_; }

    /// Frame step 1: combines every source into this frame's state and sends the pointer to widgets.
    void beginFrame();

  private:
    struct CaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct Source {
        std::string label;
        bool live = false;
        std::map<std::string, float, std::less<>> axes;
        std::set<std::string, CaseLess> keys;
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

    static PointerTarget targetOf(SceneObject* obj);
    Source* source(SourceId id);
    void updatePointer();
    void combine();
    template <class F>
    void dispatch(const std::vector<PointerHandler*>& handlers, F f);

    std::vector<Source> sources_;
    std::map<std::string, AxisState, std::less<>> axes_;
    std::map<std::string, KeyState, CaseLess> keys_;
    std::vector<std::string> pendingTaps_;

    PointerState pointer_;
    PointerTarget press_;  // what the held pointer went down on
    PointerTarget fed_;    // the window's pointer
    Vec2 fedPosition_;
    bool fedPressed_ = false;
    ScriptedDrag drag_;
    std::vector<PointerHandler*> dispatching_;
    Vec2 screenSize_{1920, 1080};
    bool cursorLocked_ = false;
};

}  // namespace nr
