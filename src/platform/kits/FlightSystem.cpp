/*
 * Turns stick, turn and boost inputs into a rotation and a velocity at each physics step. Inputs
 * are clamped and stored as they arrive, from callers or from the input axes, and hold until
 * written again. The physics step steers first, takes the velocity from the new nose direction,
 * and hands both to the shared body-moving helper. A static list of enabled systems decides which
 * one is the shared instance.
 */
#include "platform/kits/FlightSystem.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/KitBody.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {
// Brings an angle into -180..180, so 350 becomes -10. Without it the pitch clamp and the levelling
// would take a slightly raised nose for a steep dive.
float signedAngle(float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg > 180) deg -= 360;
    if (deg < -180) deg += 360;
    return deg;
}
}  // namespace

void FlightSystem::axisControl(Vec2 axis) {
    stick = {std::clamp(axis.x, -1.0f, 1.0f), std::clamp(axis.y, -1.0f, 1.0f)};
}

void FlightSystem::turnControl(float v) {
    turn = std::clamp(v, -1.0f, 1.0f);
}

void FlightSystem::speedUp(float v) {
    boost = std::clamp(v, -1.0f, 1.0f);
}

void FlightSystem::onEnable() {
    running_.push_back(this);
    instance = this;
}

void FlightSystem::onDisable() {
    running_.erase(std::remove(running_.begin(), running_.end(), this), running_.end());
    // If the shared instance stops, the latest enabled of the rest takes over; stopping another
    // one leaves it alone.
    if (instance == this) instance = running_.empty() ? nullptr : running_.back();
}

void FlightSystem::update() {
    if (!useInput) return;
    Input& in = Engine::current().input();
    float h = in.getAxis("Horizontal"), v = in.getAxis("Vertical");
    axisControl({h, v});
    if (simpleControl) turnControl(h);
}

Quat FlightSystem::steer(Quat r, float dt) const {
    if (simpleControl) {
        Vec3 e = r.eulerAngles();
        float pitch = signedAngle(e.x), yaw = e.y, roll = signedAngle(e.z);
        // The share of the remaining tilt removed in this step: autoLevel 2 and dt 0.02 give about
        // 0.039.
        const float level = 1 - std::exp(-autoLevel * dt);
        if (std::abs(stick.y) > 0.01f)
            pitch += stick.y * pitchSpeed * dt;
        else
            pitch -= pitch * level;
        pitch = std::clamp(pitch, -maxPitch, maxPitch);
        yaw += turn * yawSpeed * dt;
        // Eases toward a bank set by the turn input, so full turn aims at -bankAngle and no turn
        // levels the wings.
        roll += (-turn * bankAngle - roll) * level;
        return Quat::euler(pitch, yaw, roll);
    }
    // Multiplying on the right turns about the aircraft's own axes; the heading change below
    // multiplies on the left and so turns about the world's up.
    r = r * Quat::axisAngle(Vec3::right(), stick.y * pitchSpeed * dt) *
        Quat::axisAngle(Vec3::forward(), -stick.x * rollSpeed * dt);
    // A wing down turns the aircraft that way, as a bank does.
    const float bank = -(r * Vec3::right()).y;
    // Bank is the sine of the wing's drop: at 30 degrees it is 0.5, which with a bankTurnRate of
    // 45 adds 22.5 degrees per second.
    const float yawRate = turn * yawSpeed + bank * bankTurnRate;
    return (Quat::axisAngle(Vec3::up(), yawRate * dt) * r).normalized();
}

void FlightSystem::fixedUpdate() {
    const float dt = gameTime().fixedDeltaTime();
    SceneObject* o = object();
    const Quat before = o->rotation();
    const Quat after = steer(before, dt);
    // With speed 70 and full boost at the defaults, 90 is cut to 80.
    const float forward = std::min(speed + boost * boostSpeed, speedMax);
    const Vec3 want = after * Vec3::forward() * forward;
    if (directVelocity)
        velocity = want;
    else
        velocity = lerp(velocity, want, 1 - std::exp(-velocityDamping * dt));
    // The old rotation goes along too, because a dynamic body is given the spin between the two
    // rather than the new rotation itself.
    kit::drive(o, velocity, before, after, dt);
}

NR_REGISTER(FlightSystem, c) {
    c.shared("instance", &FlightSystem::instance);
    c.field("speed", &FlightSystem::speed);
    c.field("speedMax", &FlightSystem::speedMax);
    c.field("boostSpeed", &FlightSystem::boostSpeed);
    c.field("pitchSpeed", &FlightSystem::pitchSpeed);
    c.field("rollSpeed", &FlightSystem::rollSpeed);
    c.field("yawSpeed", &FlightSystem::yawSpeed);
    c.field("bankTurnRate", &FlightSystem::bankTurnRate);
    c.field("bankAngle", &FlightSystem::bankAngle);
    c.field("maxPitch", &FlightSystem::maxPitch);
    c.field("autoLevel", &FlightSystem::autoLevel);
    c.field("simpleControl", &FlightSystem::simpleControl);
    c.field("directVelocity", &FlightSystem::directVelocity);
    c.field("velocityDamping", &FlightSystem::velocityDamping);
    c.field("useInput", &FlightSystem::useInput);
    c.field("stick", &FlightSystem::stick);
    c.field("turn", &FlightSystem::turn);
    c.field("boost", &FlightSystem::boost);
    c.field("velocity", &FlightSystem::velocity);
    c.op("TurnControl", &FlightSystem::turnControl);
    c.op("SpeedUp", &FlightSystem::speedUp);
}

}  // namespace nr
