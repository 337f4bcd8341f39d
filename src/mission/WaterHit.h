#pragma once
// Water: the player falling in fails the mission (the flow manager shows the fail panel next frame).

#include "platform/scene/Component.h"

namespace nr {

class WaterHit : public Behaviour {
  public:
    void onTriggerEnter(Collider* other) override;
};

}  // namespace nr
