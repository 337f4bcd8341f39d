#pragma once
// The rocket button: every press throws a copy of the rocket body straight ahead from the muzzle point,
// with its launch sound. What the rocket does when it lands is up to the components on the template.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class AudioSource;
class Rigidbody;

class Rocketbombing : public Behaviour {
  public:
    /// Template of the rocket (a rigid body).
    Rigidbody* bullet = nullptr;
    /// Where the rocket leaves, and in which direction.
    SceneObject* muzzlePoint = nullptr;
    /// Launch speed, metres per second.
    float speed = 40;
    /// Clip played on `player` at every launch.
    std::string rocketsound;
    AudioSource* player = nullptr;

    void onfirerocket();
};

}  // namespace nr
