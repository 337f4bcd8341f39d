#pragma once
// The robot's weapons: four slots, one flight-kit weapon launcher each, cycled by the weapon button and
// fired while the fire button is held from the current form's "rocketnozzle" (the transformation
// controller on the same object knows the form). Buttons that pass a slot fire that slot once.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Zem515RoboTransformControler;

class WeaponController123 : public Behaviour {
  public:
    /// One weapon-launcher object per slot, index = slot.
    std::vector<SceneObject*> WeaponLists;
    /// The weapon models the robot form carries, index = slot; only the selected one is shown.
    std::vector<SceneObject*> roboweaponlist;
    int CurrentWeapon = 0;
    /// The weapon button's picture for each slot.
    std::vector<std::string> images;
    /// The weapon button; its image shows the selected weapon.
    SceneObject* weaponsbuttons = nullptr;

    /// The cycle has four slots whatever the lists hold.
    static constexpr int kSlots = 4;

    void start() override;
    void update() override;

    /// The fire button: true while pressed, false on release.
    void onfireweapon(bool setcheckfire) { checkfire = setcheckfire; }
    /// Aims the selected launcher from the current form's nozzle and asks it to shoot.
    void fireweapon();
    /// Selects the next slot (3 wraps to 0), shows its model on the robot and its picture on the button.
    void changeweaponsystem();
    /// Selects slot `index` and fires it once from where its launcher stands.
    void LaunchWeapon(int index);
    /// Fires the selected slot once.
    void LaunchWeapon() { LaunchWeapon(CurrentWeapon); }

    bool firing() const { return checkfire; }

  private:
    SceneObject* currentForm();
    /// Asks the launcher of slot `index` to shoot when the list has one there.
    void shoot(int index);

    bool checkfire = false;
    int warnedSlot_ = -1;  // the slot whose missing launcher was reported last
    bool warnedForm_ = false;
};

}  // namespace nr
