#pragma once
// The robot's melee finish on an aiming enemy: when the robot's hand (a collider tagged "PlayerHand")
// enters the enemy's trigger while the enemy's health bar is empty, the enemy dies (EnemyShoot1.Die) and
// this check removes itself.

#include "platform/scene/Component.h"

namespace nr {

class ShooterHealth : public Behaviour {
  public:
    /// Carries the enemy's health bar: a filled image.
    SceneObject* HealthBar = nullptr;

    void onTriggerEnter(Collider* other) override;
    void EnemyHealth();
    std::string validate() const override;
};

}  // namespace nr
