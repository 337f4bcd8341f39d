/*
 * Keeps an index into a list of launchers and passes launch requests to the one it selects. Each
 * launch looks the launcher up again through currentLauncher, so an entry that is empty or
 * destroyed makes the launch return false.
 */
#include "platform/kits/WeaponController.h"

#include "platform/kits/WeaponLauncher.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void WeaponController::start() {
    showSelected();
}

WeaponLauncher* WeaponController::currentLauncher() {
    const bool inRange = currentWeapon >= 0 && currentWeapon < int(weapons.size());
    WeaponLauncher* w = inRange ? weapons[size_t(currentWeapon)] : nullptr;
    if (w && !w->destroyed()) return w;
    // Only the last index complained about is remembered.
    if (warnedIndex_ != currentWeapon)  // once per index, not every frame of a held trigger
        logError("WeaponController on \"{}\": field \"weapons\" [{}] {}", object()->path(), currentWeapon,
                 inRange ? "is empty" : "is past the end of the list");
    warnedIndex_ = currentWeapon;
    return nullptr;
}

bool WeaponController::launchWeapon() {
    WeaponLauncher* w = currentLauncher();
    return w && w->shoot();
}

void WeaponController::switchWeapon() {
    if (weapons.empty()) return;
    // With 3 launchers, index 2 goes to 0. The empty list has returned above, as the remainder by
    // 0 is undefined.
    currentWeapon = (currentWeapon + 1) % int(weapons.size());
    // The remainder keeps the sign in C++: -5 with 3 launchers gives -1, which is no valid index.
    if (currentWeapon < 0) currentWeapon = 0;
    showSelected();
}

// An index outside the list switches all the launchers' objects off.
void WeaponController::showSelected() {
    if (!showCurrentOnly) return;
    for (size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i] && !weapons[i]->destroyed()) weapons[i]->object()->setActive(int(i) == currentWeapon);
}

NR_REGISTER(WeaponController, c) {
    c.field("weapons", &WeaponController::weapons);
    c.field("currentWeapon", &WeaponController::currentWeapon);
    c.field("showCurrentOnly", &WeaponController::showCurrentOnly);
    c.op("LaunchWeapon", &WeaponController::LaunchWeapon);
    c.op("SwitchWeapon", &WeaponController::SwitchWeapon);
}

}  // namespace nr
