#pragma once
// The keyboard as an input source. Movement keys feed the named axes, a few keys feed named buttons
// (brake, run, fire), and every key is also held under its own name, so behaviours read "Escape" or
// "C" with Input::getKey. Steering ("Horizontal") ramps in and out over kSteerRampSeconds, as analogue
// axes of desktop games do. Keys are named by their place on the keyboard (SDL scancode names: "W",
// "Left", "Space", "Left Shift"), so WASD stays under the left hand on any layout.
//
// With a navigator, the keyboard also reaches the on-screen buttons while navigation is live (menus,
// panels): the arrows move the focus (and stop steering meanwhile; WASD still do), Tab and Shift+Tab step
// through the buttons, Enter or Space press the focused one. Escape backs out of a panel, or presses the
// pause button while driving; when there is nothing to press it is the Escape key as always.

#include "platform/input/Input.h"
#include "platform/ui/UiNavigator.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class KeyboardInput {
  public:
    /// One key's share of a named axis or button.
    struct Binding {
        std::string_view key;
        std::string_view axis;
        float value;
    };
    /// The key table; several keys may feed one axis and one key several axes.
    static const std::vector<Binding>& bindings();
    /// Seconds the steering keys take from straight to full lock, and back ("Horizontal" ramps).
    static constexpr float kSteerRampSeconds = 0.2f;

    /// Feeds `input` through a source of its own, removed again with this object; `navigator`, when
    /// given, is refreshed by the caller before each navigate() and outlives this object.
    explicit KeyboardInput(Input& input, UiNavigator* navigator = nullptr);
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    /// A key went down or up (key repeats are ignored by the caller or are harmless).
    void key(std::string_view name, bool down);
    /// Lets go of every key (the window lost focus, so the key-up events will never come).
    void releaseAll();
    /// Once before each frame, after the navigator's refresh: hands it the keys pressed since the last
    /// call. Without a navigator there is nothing to do.
    void navigate();

  private:
    void feedAxes();
    void navigateKey(std::string_view name, bool down, bool live);

    Input& input_;
    Input::SourceId source_;
    UiNavigator* navigator_;
    std::set<std::string, std::less<>> held_;
    std::vector<std::pair<std::string, bool>> pending_;  // navigation keys since the last navigate()
    bool navigating_ = false;                            // live at the last navigate(): arrows do not steer
    bool escapeTaken_ = false;                           // this Escape press went to the navigator
    bool letGo_ = false;                                 // focus lost while confirm was held: no click
};

}  // namespace nr
