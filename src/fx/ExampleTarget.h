#pragma once
// Swings an object back and forth through the origin along `direction`: a moving target for effects.

#include "platform/scene/Component.h"

namespace nr {

class ExampleTarget : public Behaviour {
  public:
    Vec3 direction{1, 0, 0};
    float speed = 1;

    void update() override;
};

}  // namespace nr
