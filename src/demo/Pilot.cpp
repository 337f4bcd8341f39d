#include "demo/Pilot.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

constexpr float kClearance = 14;    // metres over the highest roof on the way
constexpr float kHoverAbove = 4;    // metres over the goal where it stops
constexpr float kGlide = 0.5f;      // metres down per metre on, coming in
constexpr float kSpeed = 22;        // what MOVE gives, m/s
constexpr float kMaxClimb = 0.55f;  // sine of the steepest pitch it flies

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

float signedDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

}  // namespace

void Pilot::reset() {
    *this = Pilot{};
}

float Pilot::skyline(const SceneObject& craft, Vec3 from, Vec3 to) const {
    // Straight down from high above, every few metres along the line and to either side of it.
    float top = std::max(from.y, to.y);
    Vec3 d = flat(to - from);
    float len = d.length();
    Vec3 side = len > 0 ? cross(Vec3::up(), d * (1 / len)) : Vec3::right();
    for (float s = 0; s <= len; s += 6) {
        Vec3 p = from + d * (len > 0 ? s / len : 0);
        for (float o : {-10.0f, 0.0f, 10.0f}) {
            RaycastHit hit;
            Vec3 origin{p.x + side.x * o, 400, p.z + side.z * o};
            if (Physics::raycast(origin, {0, -1, 0}, 420, &hit) && hit.object != &craft &&
                !hit.object->isChildOf(&craft))
                top = std::max(top, hit.point.y);
        }
    }
    return top;
}

Pilot::Controls Pilot::step(const SceneObject& craft, Vec3 goal, float dt) {
    Controls out;
    const Vec3 pos = craft.position();
    if (cruise_ <= 0) {
        cruise_ = skyline(craft, pos, goal) + kClearance;
        startHeight_ = pos.y;
    }
    if (dt <= 0) return out;
    const Vec3 to = flat(goal - pos);
    const float dist = to.length();
    const float over = goal.y + kHoverAbove;

    // Over the goal at the right height: let go and hover.
    if (dist < 3 && pos.y > goal.y + 1 && pos.y < goal.y + 10) return out;

    // Height: the cruise on the way, then the glide down to just over the goal.
    float wantHeight = std::min(cruise_, over + std::max(0.0f, dist - 10) * kGlide);
    wantHeight = std::max(wantHeight, over);
    const float climb = std::clamp((wantHeight - pos.y) * 0.9f, -kSpeed * kMaxClimb, kSpeed * kMaxClimb);
    const float wantPitch = -std::asin(climb / kSpeed) * kRad2Deg;  // nose down is positive
    const float pitch = signedDegrees(craft.eulerAngles().x);
    out.pitch = std::clamp((wantPitch - pitch) / 8, -1.0f, 1.0f);

    // Heading: turn towards the goal once clear of the street it took off from.
    Vec3 f = flat(craft.forward());
    Vec3 right = cross(Vec3::up(), f);
    float err = dist > 0.1f ? std::atan2(dot(to, right), dot(to, f)) * kRad2Deg : 0;
    bool clear = pos.y > std::min(cruise_, startHeight_ + 25) - 4 || dist < 80;
    out.turn = clear ? std::clamp(err / 25, -1.0f, 1.0f) : 0;
    // Close by but facing away, it would circle the goal: it stops and turns on the spot instead.
    out.move = !(dist < 45 && std::abs(err) > 40);
    return out;
}

}  // namespace nr
