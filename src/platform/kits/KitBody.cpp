#include "platform/kits/KitBody.h"

#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace nr::kit {

namespace {
Rigidbody* dynamicBody(const SceneObject* o) {
    Rigidbody* rb = o->getComponent<Rigidbody>();
    return rb && rb->running() && !rb->isKinematic ? rb : nullptr;
}

/// The angular velocity (radians per second, world axes) that turns `from` into `to` in dt.
Vec3 spin(Quat from, Quat to, float dt) {
    Quat d = (to * from.inverse()).normalized();
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    Vec3 axis{d.x, d.y, d.z};
    float s = axis.length();
    if (s < 1e-7f || dt <= 0) return {};
    float angle = 2 * std::atan2(s, d.w);
    return axis * (angle / (s * dt));
}
}  // namespace

void drive(SceneObject* o, Vec3 velocity, Quat from, Quat to, float dt) {
    if (Rigidbody* rb = dynamicBody(o)) {
        // A dynamic body keeps colliding: give it the motion and let the step carry it out. The step adds
        // its gravity before it moves the body, so that is taken off beforehand: the body flies level.
        rb->setVelocity(rb->useGravity ? velocity - Physics::gravity() * dt : velocity);
        rb->setAngularVelocity(spin(from, to, dt));
        return;
    }
    o->setPositionAndRotation(o->position() + velocity * dt, to);
}

bool launch(SceneObject* o, Vec3 velocity) {
    Rigidbody* rb = dynamicBody(o);
    if (!rb) return false;
    rb->setVelocity(velocity);
    return true;
}

bool bodyVelocity(const SceneObject* o, Vec3& out) {
    Rigidbody* rb = dynamicBody(o);
    if (!rb) return false;
    out = rb->velocity();
    return true;
}

}  // namespace nr::kit
