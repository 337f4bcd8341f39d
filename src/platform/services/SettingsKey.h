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
    /// 0 is allowed besides min..max (a setting whose 0 means "automatic").
    bool orZero = false;

    constexpr bool allows(int v) const { return (v >= min && v <= max) || (orZero && v == 0); }
    /// The nearest value the key may hold.
    constexpr int clamp(int v) const {
        if (allows(v)) return v;
        if (orZero && v < min) return v <= min / 2 ? 0 : min;
        return v < min ? min : max;
    }
    constexpr bool isSwitch() const { return min == 0 && max == 1; }
};

}  // namespace nr
