#pragma once
// A decoration that spins about the world's vertical at 100 degrees a second (coins, turntables).

#include "platform/scene/Component.h"

namespace nr {

class Rotate : public Behaviour {
  public:
    /// Its world angles, degrees.
    Vec3 angle;

    static constexpr float kDegreesPerSecond = 100;

    void start() override;
    void update() override;
};

}  // namespace nr
