#pragma once
// The flight controller of game family 2, to which FlyingCarController hands the return to the ground.

#include "transform/FlyingControls.h"

namespace nr {

class FlyingController2 : public FlyingControls {
  public:
    static constexpr FlyingTwin kTwin{.clearsRadarOnFly = false, .clearsRadarOnGround = true};

    FlyingController2() : FlyingControls(kTwin) {}
};

}  // namespace nr
