#pragma once
// One key of the settings store as the game declares it: its name, the value a fresh install reads,
// what it means and the values it may hold. The game's table of them is what `settings get|set|list`
// checks against.

#include <limits>
#include <string_view>

namespace nr {

struct SettingsKey {
    std::string_view name;
    int defaultValue;
    std::string_view meaning;
    /// The values the key may hold, both ends included (0 and 1 for a switch).
    int min = 0;
    int max = std::numeric_limits<int>::max();

    constexpr bool allows(int v) const { return v >= min && v <= max; }
    constexpr bool isSwitch() const { return min == 0 && max == 1; }
};

}  // namespace nr
