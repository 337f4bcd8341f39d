#pragma once
// A flight controller twin that clears the radar's player on both switches.

#include "transform/FlyingControls.h"

namespace nr {

class FlyingController3 : public FlyingControls {
  public:
    static constexpr FlyingTwin kTwin{.clearsRadarOnFly = true, .clearsRadarOnGround = true};

    FlyingController3() : FlyingControls(kTwin) {}
};

}  // namespace nr
