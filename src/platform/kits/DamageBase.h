#pragma once
// What every projectile's damage component has: the effect shown where it hits, the object that fired
// it (a launcher fills it in) and the points it takes off. Projectile behaviours derive from it.

#include "platform/scene/Component.h"

namespace nr {

class DamageBase : public Behaviour {
  public:
    SceneObject* Effect = nullptr;
    SceneObject* Owner = nullptr;
    int Damage = 20;
};

}  // namespace nr
