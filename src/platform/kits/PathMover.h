#pragma once
// Walks its object along a path of waypoint objects (or world points) at a constant speed: start, pause
// (with or without an automatic resume), resume, stop; loops or stops at the last point, and can turn
// the object to face where it is going. Used by cutscene actors.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class PathMover : public Behaviour {
  public:
    /// The path, in order; their world positions are read as the mover reaches them.
    std::vector<SceneObject*> waypoints;
    /// World points, used when `waypoints` is empty.
    std::vector<Vec3> points;
    float speed = 3;
    /// After the last point, go on to the first one again (otherwise stop there).
    bool loop = false;
    bool faceDirection = true;
    /// Degrees per second while turning to face the path; 0 or less turns at once.
    float turnSpeed = 360;
    bool moveOnStart = false;

    // state, readable by tests and scenarios
    bool moving = false;
    bool finished = false;
    /// The point being walked to.
    int currentIndex = 0;

    /// Starts moving: from the first point after the end was reached (or after Stop), else from where
    /// the mover is.
    void StartMove();
    /// Stops moving; after `seconds` (> 0) it resumes by itself, with 0 it waits for StartMove or Resume.
    void Pause(float seconds);
    void Resume();
    /// Stops and goes back to the start of the path (the object stays where it is).
    void Stop();

    std::string validate() const override;
    /// Number of points on the path (waypoint objects, else plain points).
    int pointCount() const { return waypoints.empty() ? int(points.size()) : int(waypoints.size()); }

    void awake() override;
    void start() override;
    void update() override;

  private:
    bool pointAt(int i, Vec3& out);
    void advance();
    void face(Vec3 dir, float dt);

    bool complained_ = false;
};

}  // namespace nr
