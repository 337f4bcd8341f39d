#pragma once
// A playable model shown in a garage: on creation it switches off what would make it move on its own
// there (walking, its character controller, driving, its rigid body), so the player's keys and the
// garage's physics leave it standing on the turntable. Everything it looks like stays.

#include "platform/scene/Component.h"

namespace nr {

class Showpiece : public Behaviour {
  public:
    void awake() override;
};

}  // namespace nr
