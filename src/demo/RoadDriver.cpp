#include "demo/RoadDriver.h"

#include "platform/Engine.h"
#include "platform/gen/CityRoute.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

// How the driver drives: what a player learns of the ambulance after a few corners.
constexpr float kTopSpeed = 24;        // m/s, a little under what the engine gives
constexpr float kBraking = 5.5f;       // m/s² the driver plans to brake with
constexpr float kWheelbase = 3.1f;     // m
constexpr float kFullLock = 34;        // degrees at the wheels, standing
constexpr float kLockAtSpeed = 0.35f;  // share of the lock left at top speed
constexpr float kArriveSpeed = 4;      // m/s into the zone, which holds the vehicle still
constexpr float kReplanOffRoute = 9;   // metres off the way before it is planned again
constexpr float kStuckAfter = 1.0f;    // seconds pushing without moving
constexpr float kReverseFor = 1.6f;    // seconds backing off

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

Vec3 flatUnit(Vec3 v) {
    Vec3 f = flat(v);
    float l = f.length();
    return l > 1e-5f ? f * (1 / l) : Vec3{0, 0, 1};
}

// Signed angle in degrees from `forward` to `dir` about the vertical, right positive.
float bearing(Vec3 forward, Vec3 dir) {
    Vec3 f = flatUnit(forward), d = flatUnit(dir);
    Vec3 right = cross(Vec3::up(), f);
    return std::atan2(dot(d, right), dot(d, f)) * kRad2Deg;
}

// The safe speed through a bend of `turn` degrees.
float cornerSpeed(float turn) {
    turn = std::abs(turn);
    if (turn < 12) return kTopSpeed;
    if (turn > 135) return 4;
    return lerpf(15, 7.5f, std::clamp((turn - 12) / 78, 0.0f, 1.0f));
}

}  // namespace

float RoadDriver::distanceToLeg(Vec3 pos, size_t i) const {
    Vec3 a = route_[i], ab = route_[i + 1] - route_[i];
    float t = ab.sqrLength() > 0 ? std::clamp(dot(pos - a, ab) / ab.sqrLength(), 0.0f, 1.0f) : 0;
    return (a + ab * t - pos).length();
}

void RoadDriver::reset() {
    *this = RoadDriver{};
}

void RoadDriver::plan(const SceneObject& vehicle, Vec3 goal, const CityGrid& grid, const SceneObject& space) {
    Vec3 from = space.inverseTransformPoint(vehicle.position());
    Vec3 ahead = space.inverseTransformPoint(vehicle.position() + vehicle.forward()) - from;
    std::vector<Vec3> local = CityRoute::drive(grid, from, ahead, space.inverseTransformPoint(goal));
    route_.clear();
    route_.push_back(flat(vehicle.position()));
    for (Vec3 p : local) route_.push_back(flat(space.transformPoint(p)));
    leg_ = 0;
    goal_ = goal;
    planned_ = true;
}

float RoadDriver::wantedSpeed(Vec3 pos) const {
    // Every bend ahead, and the end of the way, caps the speed by what braking from here allows.
    float wanted = kTopSpeed;
    float along = (route_[leg_ + 1] - pos).length();
    for (size_t i = leg_ + 1; i < route_.size() && along < 120; ++i) {
        float cap;
        if (i + 1 == route_.size()) {
            cap = kArriveSpeed;
        } else {
            cap = cornerSpeed(bearing(route_[i] - route_[i - 1], route_[i + 1] - route_[i]));
        }
        wanted = std::min(wanted, std::sqrt(cap * cap + 2 * kBraking * std::max(0.0f, along - 2)));
        if (i + 1 < route_.size()) along += (route_[i + 1] - route_[i]).length();
    }
    return wanted;
}

float RoadDriver::clearAhead(const SceneObject& vehicle, Vec3 dir) const {
    // Three looks at bumper height, across the vehicle's width, from just past its nose.
    const Vec3 f = flatUnit(dir), side = cross(Vec3::up(), f);
    const float range = std::max(10.0f, speed_ * speed_ / (2 * kBraking) + 8);
    float nearest = range;
    for (float s : {-1.0f, 0.0f, 1.0f}) {
        Vec3 origin =
            vehicle.position() + flatUnit(vehicle.forward()) * 2.7f + side * (s * 0.9f) + Vec3{0, -0.2f, 0};
        RaycastHit hit;
        if (Physics::raycast(origin, f, range, &hit) && hit.object && !hit.object->isChildOf(&vehicle) &&
            hit.object != &vehicle)
            nearest = std::min(nearest, hit.distance);
    }
    return nearest;
}

RoadDriver::Controls RoadDriver::step(const SceneObject& vehicle, Vec3 goal, const CityGrid& grid,
                                      const SceneObject& space, float dt) {
    Controls out;
    const Vec3 pos = flat(vehicle.position());
    const Vec3 fwd = flatUnit(vehicle.forward());
    // Seen over the physics steps, which move the vehicle (a frame may hold none, or two).
    const double stepped = gameTime().fixedTime();
    if (seen_ && stepped > lastStepped_) speed_ = dot(pos - lastPos_, fwd) / float(stepped - lastStepped_);
    if (!seen_ || stepped > lastStepped_) {
        lastPos_ = pos;
        lastStepped_ = stepped;
    }
    seen_ = true;
    if (dt <= 0) return out;

    if (!planned_ || (flat(goal) - flat(goal_)).length() > 1) plan(vehicle, goal, grid, space);

    // Along the way: the leg being driven is the nearest of the next few (a corner cut short counts as
    // taken).
    {
        size_t best = leg_;
        float bestDist = distanceToLeg(pos, leg_);
        for (size_t i = leg_ + 1; i + 1 < route_.size() && i <= leg_ + 3; ++i) {
            float d = distanceToLeg(pos, i);
            if (d <= bestDist + 0.5f) best = i, bestDist = std::min(d, bestDist);
        }
        leg_ = best;
    }
    {
        Vec3 a = route_[leg_], b = route_[leg_ + 1];
        Vec3 ab = b - a;
        float t = ab.sqrLength() > 0 ? std::clamp(dot(pos - a, ab) / ab.sqrLength(), 0.0f, 1.0f) : 0;
        if ((a + ab * t - pos).length() > kReplanOffRoute) {
            plan(vehicle, goal, grid, space);
            return out;
        }
    }

    const float toGoal = (flat(goal) - pos).length();
    arrived_ = toGoal < 4.5f && std::abs(speed_) < 0.6f;
    if (arrived_) return out;

    // The point to aim at: a little ahead along the way, further at speed.
    const float look = std::clamp(4.5f + 0.55f * std::abs(speed_), 5.0f, 17.0f);
    Vec3 aim = route_.back();
    {
        Vec3 a = route_[leg_], b = route_[leg_ + 1];
        Vec3 ab = b - a;
        float t = ab.sqrLength() > 0 ? std::clamp(dot(pos - a, ab) / ab.sqrLength(), 0.0f, 1.0f) : 0;
        Vec3 p = a + ab * t;
        float left = look;
        for (size_t i = leg_ + 1; i < route_.size(); ++i) {
            float d = (route_[i] - p).length();
            if (d >= left) {
                aim = p + (route_[i] - p) * (left / d);
                break;
            }
            left -= d;
            p = route_[i];
        }
    }
    const float alpha = bearing(fwd, aim - pos);

    if (reverseFor_ > 0) {
        // Backing off: wheels the other way, so the nose comes round towards the way.
        reverseFor_ -= dt;
        out.throttle = -1;
        out.steer = reverseSteer_;
        return out;
    }

    // Pure pursuit: the wheel angle that puts the vehicle on an arc through the aim point.
    const float lookDist = std::max(1.0f, (aim - pos).length());
    const float wheel = std::atan2(2 * kWheelbase * std::sin(alpha * kDeg2Rad), lookDist) * kRad2Deg;
    const float lock = kFullLock * lerpf(1, kLockAtSpeed, std::clamp(std::abs(speed_) / 25.0f, 0.0f, 1.0f));
    out.steer = std::clamp(wheel / lock, -1.0f, 1.0f);

    float wanted = wantedSpeed(pos);
    // Pointing the wrong way: slow, full lock, round it comes.
    if (std::abs(alpha) > 70) wanted = std::min(wanted, 4.0f);
    const float free = clearAhead(vehicle, aim - pos);
    wanted = std::min(wanted, std::sqrt(2 * kBraking * std::max(0.0f, free - 3.5f)));
    const float err = wanted - speed_;
    out.throttle = std::clamp(err * 0.35f, -1.0f, 1.0f);
    if (out.throttle < 0 && speed_ < 1.5f) out.throttle = 0;  // braking, never backing, unless stuck
    if (wanted > 1 && out.throttle >= 0 && out.throttle < 0.25f && speed_ < wanted) out.throttle = 0.25f;

    // Stuck: not moving, away from the goal (where the zone holds the vehicle), whether it pushes or
    // holds back for something in front.
    if (std::abs(speed_) < 0.4f && toGoal > 6)
        stuckFor_ += dt;
    else
        stuckFor_ = std::max(0.0f, stuckFor_ - dt);
    if (stuckFor_ > kStuckAfter) {
        stuckFor_ = 0;
        reverseFor_ = kReverseFor;
        reverseSteer_ = out.steer >= 0 ? -1.0f : 1.0f;
    }
    lastSteer_ = out.steer;
    return out;
}

}  // namespace nr
