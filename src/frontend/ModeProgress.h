#pragma once
// What the family and sub-mode screens share: the progress test that unlocks their late buttons, and
// the unlock itself (pressable, its "Lock" child hidden).

#include <string_view>

namespace nr {

class Component;
class SceneObject;

/// Above this, a progress counter ("levels", "BikeLevels", "fireLevels") counts as complete.
inline constexpr int kProgressDone = 28;

/// All three progress counters are above 28.
bool progressComplete();
/// Makes the button on `button` pressable and switches off its child "Lock"; a missing button, Button
/// component or child is named on the console as `owner`'s `field`.
void unlockModeButton(SceneObject* button, const Component& owner, std::string_view field);

}  // namespace nr
