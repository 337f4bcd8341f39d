#pragma once
// Reaching the on-screen buttons without a pointer: a focus that the gamepad's d-pad and stick or the
// keyboard's arrows move from button to button, and a confirm that presses the focused one as a tap would.
//
// The buttons it offers are those a pointer could press now: pressable, on a running canvas of the active
// or the persistent scene, and what a press at their centre reaches (CanvasHitTest: a panel's dimmed
// backdrop covers the HUD behind it). Hold buttons are pedals, not menu entries, and are never offered.
//
// Navigation is live while no driving control is showing: no on-screen joystick or hold button can be
// reached at its centre (menus, and any panel that dims the HUD), or the game is paused (time scale 0).
// Otherwise the stick, the d-pad and the arrows stay with driving and the focus is dropped.
//
// The window calls refresh() once before each frame, then hands over what the player did (move, press,
// release, back). Buttons are never followed after the frame they were found in: refresh finds them anew.

#include "platform/math/Math.h"
#include "platform/scene/Weak.h"
#include "platform/ui/CanvasHitTest.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace nr {

class Engine;
class Button;
class SceneObject;

class UiNavigator {
  public:
    enum class Direction { Up, Down, Left, Right };

    UiNavigator() = default;
    ~UiNavigator();
    UiNavigator(const UiNavigator&) = delete;
    UiNavigator& operator=(const UiNavigator&) = delete;

    /// The focused button of the live navigator, for the window to ring; nullptr when navigation is not
    /// live. Valid from a refresh to the end of that frame: compare it with the widgets being drawn.
    static const Button* focused();

    /// Once before each frame: finds the buttons on screen, decides whether navigation is live, drops a
    /// focus that can no longer be pressed and, when none is left, focuses the button that was focused
    /// before the last panel covered it, else the first button of what just appeared, else the first.
    void refresh(Engine& engine);
    /// Navigation is live (see the top of this file).
    bool live() const { return live_; }
    /// The focused button (nullptr when not live or nothing can be pressed).
    Button* focus() const { return live_ ? focus_.get() : nullptr; }
    /// The buttons on offer, in drawing order from the topmost canvas (not only while live).
    const std::vector<Button*>& buttons() const { return buttons_; }

    /// Moves the focus to the nearest button in that direction on screen; false when there is none or
    /// navigation is not live.
    bool move(Direction d);
    /// Moves the focus to the next (+1) or previous (-1) button in drawing order, wrapping around.
    bool step(int delta);
    /// Confirm went down: the focused button is pressed (its press bindings run). False when not live.
    bool press();
    /// Confirm came up: the held button lets go and, if it is still focused and pressable, clicks once.
    /// False when nothing was held.
    bool release();
    /// Lets go of the held button without a click (the window lost focus, the pad went away).
    void cancel();
    /// Back (pad B): taps a button named back, close, skip, resume, no or cancel, if one is on offer
    /// while live. False when there is none: the caller falls back to the Escape key.
    bool back();
    /// Start, Escape: backs while live; else (driving, or nothing to back out of) taps a button named
    /// pause, if on offer.
    bool menu();

    /// The name of `b`'s object is made of one of these words ("Close", "BackBtn", "btn_no").
    static bool namedLike(const Button& b, std::initializer_list<std::string_view> words);

  private:
    void collect(Engine& engine);
    void collectUnder(SceneObject* obj, bool running, std::vector<Button*>& pressable,
                      std::vector<SceneObject*>& controls);
    void remember(Button* b);
    /// The centre of `obj`'s rectangle when a pointer pressing there would reach `obj`.
    bool reachable(const SceneObject* obj, Vec2 screenSize, Vec2& centre) const;
    bool offered(const Button* b) const;
    bool known(const Button* b) const;
    void setFocus(Button* b);
    void tap(Button* b);
    void refreshIfStale();

    Engine* engine_ = nullptr;
    // Where a pointer press would go: laid out once per refresh rather than once per button looked at.
    CanvasHitTest hits_;
    std::vector<Button*> known_;    // every button under a canvas, shown or not
    std::vector<Button*> buttons_;  // on offer now
    std::vector<Vec2> centres_;     // their centres on screen, pixels
    // Kept from one refresh to the next, while the buttons they name may be destroyed and freed.
    std::vector<Weak<Button>> previous_;  // on offer at the refresh before
    std::vector<Weak<Button>> history_;   // focused before, most recent last
    Weak<Button> focus_;
    Weak<Button> held_;
    bool live_ = false;
    bool stale_ = false;  // a binding ran since the last refresh: what is on screen may have changed
};

}  // namespace nr
