#pragma once
// Level 0's door zone: the robot walking in (its "newdoor" collider) shows `animmm` and hides the level
// manager's stand-in zone.

#include "platform/scene/Component.h"

namespace nr {

class buttonnnnn : public Behaviour {
  public:
    SceneObject* animmm = nullptr;

    void onTriggerEnter(Collider* other) override;
};

}  // namespace nr
