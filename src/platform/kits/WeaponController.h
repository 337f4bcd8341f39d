#pragma once
// Holds an aircraft's weapon launchers, one of them selected: launch the selected one, switch to the
// next.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class WeaponLauncher;

class WeaponController : public Component {
  public:
    std::vector<WeaponLauncher*> weapons;
    /// Index of the selected launcher in `weapons`.
    int currentWeapon = 0;
    /// Keep only the selected launcher's object active.
    bool showCurrentOnly = false;

    /// The selected launcher, or nullptr (with one console error) when the index or entry is missing.
    WeaponLauncher* currentLauncher();
    /// Asks the selected launcher to shoot; true when a shot left.
    bool launchWeapon();
    /// Selects the next launcher, wrapping to the first.
    void switchWeapon();

    /// The button binding's name for launchWeapon.
    void LaunchWeapon() { launchWeapon(); }
    void SwitchWeapon() { switchWeapon(); }

    void start() override;

  private:
    void showSelected();
    int warnedIndex_ = -1;
};

}  // namespace nr
