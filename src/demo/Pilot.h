#pragma once
// The autopilot's flying: takes the flying ambulance to a place up on a roof, as a player would with the
// stick and the hold-to-move button. It climbs along its way until it clears the roofs it will pass over
// (it looks down along the line to the goal once, as a pilot looks at the skyline), turns towards the
// goal, glides down to just above it and lets go of MOVE there to hover while the ring fills.

#include "platform/math/Math.h"

namespace nr {

class SceneObject;

class Pilot {
  public:
    /// This frame's stick (pitch: positive lowers the nose; turn: right positive) and the move button.
    struct Controls {
        float pitch = 0;
        float turn = 0;
        bool move = false;
    };

    void reset();
    Controls step(const SceneObject& craft, Vec3 goal, float dt);
    /// The height it cruises at on this flight (0 before the first step).
    float cruise() const { return cruise_; }

  private:
    float skyline(const SceneObject& craft, Vec3 from, Vec3 to) const;

    float cruise_ = 0;
    float startHeight_ = 0;
};

}  // namespace nr
