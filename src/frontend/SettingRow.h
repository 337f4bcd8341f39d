#pragma once
// One line of the settings screen: a setting's name, its value, a bar and the buttons that lower and
// raise it (or flip it, for a switch). The buttons are found among its descendants by name ("Less",
// "More"), and so are the texts "Label" and "Value" and the bar "Bar" with its filled picture "Fill", so
// that every line can be one prefab. A change is stored and applied at once.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class SettingRow : public Behaviour {
  public:
    /// The settings key this line shows (one of the settings screen's keys).
    std::string key;
    /// The name shown on the line.
    std::string label;

    void awake() override;
    void onEnable() override;

    /// Lowers the value by one step (a switch flips).
    void Less();
    /// Raises the value by one step (a switch flips).
    void More();
    /// Shows the stored value again.
    void Refresh();

    /// What the line shows for `value` of `key` ("100%", "AUTO", "ON", "LEFT HAND"); empty for a key that
    /// is not on the screen.
    static std::string shownValue(std::string_view key, int value);
    /// The value one step down (-1) or up (+1) from `value`, within the key's range.
    static int stepped(std::string_view key, int value, int direction);

  private:
    void move(int direction);
    int current() const;
};

}  // namespace nr
