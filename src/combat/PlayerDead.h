#pragma once
// The player's death hook: the game is over.

#include "combat/FlightOnDead.h"

namespace nr {

class PlayerDead : public FlightOnDead {
  public:
    void OnDead(SceneObject* killer) override;
};

}  // namespace nr
