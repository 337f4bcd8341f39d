#pragma once
// An enemy's death hook: the kill is scored on the scene's GameManager, `ScoreAdd` points and one kill.

#include "combat/FlightOnDead.h"

namespace nr {

class EnemyDead : public FlightOnDead {
  public:
    int ScoreAdd = 250;

    void OnDead(SceneObject* killer) override;
};

}  // namespace nr
