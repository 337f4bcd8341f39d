#pragma once
// The autopilot's walking: takes the robot on foot to a place along the sidewalks, over the zebra
// crossings, as a player would with the stick. Where something stands in the way (a post, a fence, a
// bus stop) it turns aside until the way ahead is clear, keeping to one side for a while so that it
// goes round rather than back and forth; when it makes no headway it steps sideways.

#include "platform/gen/CityGrid.h"
#include "platform/math/Math.h"

#include <vector>

namespace nr {

class SceneObject;

class Walker {
  public:
    /// Where to walk this frame, on the ground in world space (zero: stand still), and whether to run.
    struct Controls {
        Vec3 direction;
        bool run = false;
    };

    void reset();
    /// One frame towards `goal`; `grid` may be null (a scene without a city: straight there).
    Controls step(const SceneObject& body, Vec3 goal, const CityGrid* grid, const SceneObject* gridSpace,
                  float dt);
    bool arrived() const { return arrived_; }
    const std::vector<Vec3>& route() const { return route_; }

  private:
    void plan(const SceneObject& body, Vec3 goal, const CityGrid* grid, const SceneObject* gridSpace);
    bool blocked(const SceneObject& body, Vec3 dir) const;

    std::vector<Vec3> route_;
    size_t next_ = 0;  // the route point being walked to
    Vec3 goal_;
    bool planned_ = false;
    bool arrived_ = false;
    float side_ = 1;      // the side it turns to when blocked
    float sideFor_ = 0;   // seconds it keeps to that side
    Vec3 checkPos_;       // headway check: where it stood
    float checkFor_ = 0;  // and how long ago
    float sidestepFor_ = 0;
    Vec3 sidestep_;
};

}  // namespace nr
