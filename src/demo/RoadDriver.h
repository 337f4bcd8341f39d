#pragma once
// The autopilot's driving: takes a vehicle by road to a place, as a careful player would with a stick and
// two pedals. It plans the way on the city's street grid, follows the right-hand lane through the
// junctions (looking a little ahead, more at speed), brakes for the corners, for the end of the way and
// for what it sees in front (parked cars, walls), and when it is stuck it backs off with the wheels
// turned the other way. It knows the vehicle only from what it sees of it: where it is and how it moves.

#include "platform/gen/CityGrid.h"
#include "platform/math/Math.h"

#include <vector>

namespace nr {

class SceneObject;

class RoadDriver {
  public:
    /// This frame's stick: steering -1..1 (right positive), throttle -1..1 (negative brakes, then reverses).
    struct Controls {
        float steer = 0;
        float throttle = 0;
    };

    /// Forgets the way and what it has seen (a new vehicle or a new level).
    void reset();
    /// One frame's controls for `vehicle` towards `goal`, by road on `grid` (in the space of the object
    /// `gridSpace`, the road generator's). `dt` is the frame's game time.
    Controls step(const SceneObject& vehicle, Vec3 goal, const CityGrid& grid, const SceneObject& gridSpace,
                  float dt);

    /// The way being followed, in world space (empty before the first step).
    const std::vector<Vec3>& route() const { return route_; }
    /// Metres per second along the vehicle's heading, as seen over the last frame.
    float speed() const { return speed_; }
    /// Near the goal and nearly still: the zone has it.
    bool arrived() const { return arrived_; }

  private:
    void plan(const SceneObject& vehicle, Vec3 goal, const CityGrid& grid, const SceneObject& gridSpace);
    float wantedSpeed(Vec3 pos) const;
    float distanceToLeg(Vec3 pos, size_t i) const;
    float clearAhead(const SceneObject& vehicle, Vec3 dir) const;

    std::vector<Vec3> route_;
    size_t leg_ = 0;  // the route's piece from route_[leg_] to route_[leg_ + 1] is being driven
    Vec3 goal_;
    bool planned_ = false;
    bool arrived_ = false;
    Vec3 lastPos_;
    bool seen_ = false;
    float speed_ = 0;
    double lastStepped_ = 0;
    float stuckFor_ = 0;
    float reverseFor_ = 0;
    float reverseSteer_ = 0;
    float lastSteer_ = 0;
};

}  // namespace nr
