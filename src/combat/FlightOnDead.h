#pragma once
// The death hook of the aircraft game: the damage receiver on the same object calls OnDead when the
// object dies, with the object that fired the killing shot (null when unknown). It does nothing itself;
// EnemyDead and PlayerDead say what a death means.

#include "platform/scene/Component.h"

namespace nr {

class FlightOnDead : public Behaviour {
  public:
    virtual void OnDead(SceneObject* killer) { (void)killer; }
};

}  // namespace nr
