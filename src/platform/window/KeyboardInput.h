#pragma once
// The keyboard as an input source. Movement keys feed the named axes, a few keys feed named buttons
// (brake, run, fire), and every key is also held under its own name, so behaviours read "Escape" or
// "C" with Input::getKey. Keys are named by their place on the keyboard (SDL scancode names: "W",
// "Left", "Space", "Left Shift"), so WASD stays under the left hand on any layout.

#include "platform/Input.h"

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

    /// Feeds `input` through a source of its own, removed again with this object.
    explicit KeyboardInput(Input& input);
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    /// A key went down or up (key repeats are ignored by the caller or are harmless).
    void key(std::string_view name, bool down);
    /// Lets go of every key (the window lost focus, so the key-up events will never come).
    void releaseAll();

  private:
    void feedAxes();

    Input& input_;
    Input::SourceId source_;
    std::set<std::string, std::less<>> held_;
};

}  // namespace nr
