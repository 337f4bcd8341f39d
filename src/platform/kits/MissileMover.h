#pragma once
// Moves a projectile along its forward direction, speeding up to a ceiling and, with a target, turning
// towards it; when its life time is over it calls the projectile's "Active" operation (the damage
// component goes off), or removes the projectile when nothing answers to that name.

#include "platform/scene/Component.h"

namespace nr {

class MissileMover : public Component {
  public:
    /// Current speed in metres per second (a launcher sets it to its launch speed).
    float speed = 60;
    float acceleration = 0;
    float speedMax = 200;
    /// Seconds from the first frame until the projectile goes off.
    float lifeTime = 5;
    /// Homing target (optional) and how fast the projectile turns towards it.
    SceneObject* target = nullptr;
    float turnSpeed = 90;

    /// Seconds lived so far.
    float age = 0;
    bool ended = false;

    void update() override;
    void fixedUpdate() override;

  private:
    void endOfLife();
};

}  // namespace nr
