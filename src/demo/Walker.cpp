#include "demo/Walker.h"

#include "platform/gen/CityRoute.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

#include <cmath>

namespace nr {

namespace {

constexpr float kReach = 0.7f;  // metres from a route point that count as there
constexpr float kStop = 0.45f;  // metres from the goal where it stands still
constexpr float kLook = 1.5f;   // metres it looks ahead for what is in the way
constexpr float kOffRoute = 5;  // metres off the way before it is planned again

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

Vec3 turned(Vec3 d, float degrees) {
    return Quat::axisAngle(Vec3::up(), degrees) * d;
}

}  // namespace

void Walker::reset() {
    *this = Walker{};
}

void Walker::plan(const SceneObject& body, Vec3 goal, const CityGrid* grid, const SceneObject* space) {
    route_.clear();
    if (grid && space) {
        for (Vec3 p : CityRoute::walk(*grid, space->inverseTransformPoint(body.position()),
                                      space->inverseTransformPoint(goal)))
            route_.push_back(flat(space->transformPoint(p)));
    }
    if (route_.empty()) route_ = {flat(body.position()), flat(goal)};
    route_.back() = flat(goal);
    next_ = route_.size() > 1 ? 1 : 0;
    goal_ = goal;
    planned_ = true;
}

bool Walker::blocked(const SceneObject& body, Vec3 dir) const {
    // Knee and chest height, from the middle and both shoulders.
    Vec3 side = cross(Vec3::up(), dir) * 0.32f;
    for (float h : {0.35f, 1.1f})
        for (float s : {-1.0f, 0.0f, 1.0f}) {
            RaycastHit hit;
            Vec3 origin = body.position() + Vec3{0, h, 0} + side * s;
            if (Physics::raycast(origin, dir, kLook, &hit) && hit.object != &body &&
                !hit.object->isChildOf(&body))
                return true;
        }
    return false;
}

Walker::Controls Walker::step(const SceneObject& body, Vec3 goal, const CityGrid* grid,
                              const SceneObject* space, float dt) {
    Controls out;
    const Vec3 pos = flat(body.position());
    if (!planned_ || (flat(goal) - flat(goal_)).length() > 0.8f) plan(body, goal, grid, space);

    // The point walked to: the end of the nearest of the next few pieces, once their start is reached.
    auto toPiece = [&](size_t i) {
        Vec3 a = route_[i - 1], ab = route_[i] - route_[i - 1];
        float t = ab.sqrLength() > 0 ? std::clamp(dot(pos - a, ab) / ab.sqrLength(), 0.0f, 1.0f) : 1;
        return (a + ab * t - pos).length();
    };
    if (next_ > 0) {
        float best = toPiece(next_);
        for (size_t i = next_ + 1; i < route_.size() && i <= next_ + 3; ++i)
            if (float d = toPiece(i); d <= best + 0.2f) next_ = i, best = std::min(best, d);
        while (next_ + 1 < route_.size() && (route_[next_] - pos).length() < kReach) ++next_;
    }
    if (next_ > 0) {
        Vec3 a = route_[next_ - 1], b = route_[next_];
        Vec3 ab = b - a;
        float t = ab.sqrLength() > 0 ? std::clamp(dot(pos - a, ab) / ab.sqrLength(), 0.0f, 1.0f) : 0;
        if ((a + ab * t - pos).length() > kOffRoute) plan(body, goal, grid, space);
    }

    const float toGoal = (flat(goal) - pos).length();
    arrived_ = toGoal < kStop;
    if (arrived_ || dt <= 0) return out;

    Vec3 aim = route_[next_] - pos;
    if (aim.sqrLength() < 1e-6f) return out;
    Vec3 dir = aim.normalized();
    out.run = toGoal > 2;

    // Making no headway: step sideways for a moment.
    checkFor_ += dt;
    if (checkFor_ > 0.8f) {
        if ((pos - checkPos_).length() < 0.35f && sidestepFor_ <= 0) {
            side_ = -side_;
            sidestep_ = turned(dir, 90 * side_);
            sidestepFor_ = 0.6f;
        }
        checkPos_ = pos;
        checkFor_ = 0;
    }
    if (sidestepFor_ > 0) {
        sidestepFor_ -= dt;
        out.direction = sidestep_;
        return out;
    }

    // Something in the way: the smallest turn to one side that is clear, the same side for a while.
    sideFor_ -= dt;
    if (toGoal > 1.2f && blocked(body, dir)) {
        for (float a : {30.0f, 55.0f, 80.0f, 105.0f, 130.0f}) {
            if (!blocked(body, turned(dir, a * side_))) {
                dir = turned(dir, a * side_);
                sideFor_ = 1.2f;
                break;
            }
            if (sideFor_ <= 0 && !blocked(body, turned(dir, -a * side_))) {
                side_ = -side_;
                dir = turned(dir, a * side_);
                sideFor_ = 1.2f;
                break;
            }
        }
    }
    out.direction = dir;
    return out;
}

}  // namespace nr
