#pragma once
// Turns an object about its own axes: `direction` × `speed` degrees a second.

#include "platform/scene/Component.h"

namespace nr {

class Rotator : public Behaviour {
  public:
    float speed = 1;
    Vec3 direction{1, 0, 0};

    void update() override;
};

}  // namespace nr
