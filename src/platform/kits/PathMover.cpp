/*
 * Walks an object through a list of points by spending a distance budget each frame. The
 * operations only change the flags, the index and one delayed call to Resume; update does the
 * walking, reading the current point, stepping to or towards it and letting advance choose the
 * next one or end the path.
 */
#include "platform/kits/PathMover.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void PathMover::awake() {
    if (pointCount() == 0)
        logError("PathMover on \"{}\": field \"waypoints\" is empty: there is no path to follow",
                 object()->path());
}

std::string PathMover::validate() const {
    return pointCount() == 0 ? "field 'waypoints': a path mover needs waypoints (or points) to follow" : "";
}

void PathMover::start() {
    if (moveOnStart) StartMove();
}

void PathMover::StartMove() {
    cancelInvoke("Resume");
    // Only a finished path starts over here; after a pause the index is kept and the walk goes on
    // to the same point.
    if (finished) {
        finished = false;
        currentIndex = 0;
    }
    moving = pointCount() > 0;
}

void PathMover::Pause(float seconds) {
    moving = false;
    // A new pause replaces the pending resume: Pause(5) followed by Pause(0) waits until told, not
    // five seconds.
    cancelInvoke("Resume");
    if (seconds > 0) invoke("Resume", seconds);
}

void PathMover::Resume() {
    // A resume that arrives after the path has ended must not set the mover going again.
    if (!finished) moving = pointCount() > 0;
}

void PathMover::Stop() {
    // Stop clears the finished flag, so a resume still pending from a timed pause would start the
    // walk again.
    cancelInvoke("Resume");
    moving = false;
    finished = false;
    currentIndex = 0;
}

bool PathMover::pointAt(int i, Vec3& out) {
    if (waypoints.empty()) {
        if (i < 0 || i >= int(points.size())) return false;
        out = points[size_t(i)];
        return true;
    }
    SceneObject* w = i >= 0 && i < int(waypoints.size()) ? waypoints[size_t(i)] : nullptr;
    if (!w || w->destroyed()) {
        // One report per mover: a looping path meets the same gap each round. Other missing
        // waypoints are then skipped silently too.
        if (!complained_)
            logError("PathMover on \"{}\": field \"waypoints\" [{}] is missing: that point is skipped",
                     object()->path(), i);
        complained_ = true;
        return false;
    }
    out = w->position();
    return true;
}

void PathMover::advance() {
    // With three points the index goes 0, 1, 2 and then back to 0 when looping; otherwise it stays
    // at 2 with the path finished.
    if (currentIndex + 1 < pointCount()) {
        ++currentIndex;
    } else if (loop) {
        currentIndex = 0;
    } else {
        moving = false;
        finished = true;
    }
}

void PathMover::face(Vec3 dir, float dt) {
    dir.y = 0;  // actors stay upright
    // A purely vertical move has no flat heading, so the facing is kept.
    if (dir.sqrLength() < 1e-8f) return;
    Quat want = Quat::lookRotation(dir.normalized());
    Quat now = object()->rotation();
    float angle = angleBetween(now, want);
    // At 360 degrees per second a 0.02 s frame allows 7.2 degrees; 90 degrees off, that is 0.08 of
    // the way.
    if (turnSpeed <= 0 || angle <= turnSpeed * dt)
        object()->setRotation(want);
    else
        object()->setRotation(slerp(now, want, turnSpeed * dt / angle));
}

void PathMover::update() {
    if (!moving) return;
    const float dt = gameTime().deltaTime();
    float step = speed * dt;
    Vec3 pos = object()->position();
    Vec3 heading;
    // Several points can be passed in one frame; a path of coincident points must still end the frame.
    for (int guard = pointCount() + 1; moving && step > 0 && guard > 0; --guard) {
        Vec3 target;
        // A missing point uses up no distance, so on a looping path with no waypoint left only the
        // guard ends the loop.
        if (!pointAt(currentIndex, target)) {
            advance();
            continue;
        }
        Vec3 d = target - pos;
        float dist = d.length();
        // With a step of 0.5 and points 0.2 and then 1 m further on, the first is reached and the
        // remaining 0.3 is walked along the next leg.
        if (dist <= step) {
            pos = target;
            step -= dist;
            // A point already stood on gives no direction, so the heading of the previous leg is
            // kept.
            if (dist > 1e-6f) heading = d;
            advance();
        } else {
            heading = d;
            pos += d * (step / dist);
            step = 0;
        }
    }
    object()->setPosition(pos);
    if (faceDirection) face(heading, dt);
}

NR_REGISTER(PathMover, c) {
    c.field("waypoints", &PathMover::waypoints);
    c.field("points", &PathMover::points);
    c.field("speed", &PathMover::speed);
    c.field("loop", &PathMover::loop);
    c.field("faceDirection", &PathMover::faceDirection);
    c.field("turnSpeed", &PathMover::turnSpeed);
    c.field("moveOnStart", &PathMover::moveOnStart);
    c.field("moving", &PathMover::moving);
    c.field("finished", &PathMover::finished);
    c.field("currentIndex", &PathMover::currentIndex);
    c.op("StartMove", &PathMover::StartMove);
    c.op("Pause", &PathMover::Pause);
    c.op("Resume", &PathMover::Resume);
    c.op("Stop", &PathMover::Stop);
}

}  // namespace nr
