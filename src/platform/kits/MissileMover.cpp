/*
 * Flies a projectile in two loops: the frame step counts its age and ends it, the fixed step
 * accelerates, turns and drives it. Both do nothing once the ended flag is set, so the end of life
 * is handled one time.
 */
#include "platform/kits/MissileMover.h"

#include "platform/Engine.h"
#include "platform/kits/KitBody.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

namespace {
constexpr const char* kActive = "Active";
}  // namespace

void MissileMover::update() {
    if (ended) return;
    age += gameTime().deltaTime();
    if (age >= lifeTime) endOfLife();
}

void MissileMover::endOfLife() {
    ended = true;
    // The first other live component with the operation gets the call, and the object is then left
    // to it.
    for (const auto& c : object()->components())
        if (c.get() != this && !c->destroyed() && c->classInfo().op(kActive)) {
            c->callOperation(kActive);
            return;
        }
    destroy(object());
}

void MissileMover::fixedUpdate() {
    if (ended) return;
    const float dt = gameTime().fixedDeltaTime();
    speed = std::min(speed + acceleration * dt, speedMax);
    SceneObject* o = object();
    const Quat from = o->rotation();
    Quat to = from;
    if (target && !target->destroyed() && target->activeInHierarchy()) {
        Vec3 d = target->position() - o->position();
        // Right on top of the target there is no direction to normalize, so the heading is kept.
        if (d.sqrLength() > 1e-6f) {
            Quat want = Quat::lookRotation(d.normalized());
            float angle = angleBetween(from, want);
            float step = turnSpeed * dt;
            // Limits the turn by angle: at 90 degrees per second and a 0.02 s step, a 45 degree
            // error is closed by 1.8 / 45 = 0.04 of the way.
            to = angle <= step ? want : slerp(from, want, step / angle);
        }
    }
    kit::drive(o, to * Vec3::forward() * speed, from, to, dt);
}

NR_REGISTER(MissileMover, c) {
    c.field("speed", &MissileMover::speed);
    c.field("acceleration", &MissileMover::acceleration);
    c.field("speedMax", &MissileMover::speedMax);
    c.field("lifeTime", &MissileMover::lifeTime);
    c.field("target", &MissileMover::target);
    c.field("turnSpeed", &MissileMover::turnSpeed);
    c.field("age", &MissileMover::age);
    c.field("ended", &MissileMover::ended);
}

}  // namespace nr
