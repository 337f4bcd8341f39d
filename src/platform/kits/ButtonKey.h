#pragma once
// A keyboard or gamepad shortcut for an on-screen button: when the key (or the named input button) goes
// down, the button on this object is clicked, as a tap would; a held shortcut holds a hold-to-act button
// down until it is let go. Nothing happens while the button cannot be pressed.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class Button;

class ButtonKey : public Component {
  public:
    /// A key ("1", "Q", "R"); empty: none.
    std::string key;
    /// A named input button ("Fire1", "Fire2"); empty: none.
    std::string input;
    /// Press on the way down and release on the way up, instead of one click.
    bool hold = false;

    void awake() override;
    void update() override;
    void onDisable() override;

  private:
    bool down() const;
    bool wentDown() const;
    Button* button_ = nullptr;
    bool holding_ = false;
};

}  // namespace nr
