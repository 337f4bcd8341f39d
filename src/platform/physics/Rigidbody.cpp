/*
 * Carries the operations of a rigid body over to the Bullet body that stands for it. Velocity and
 * force calls share one order: refuse non-finite input, look up the live body, leave a missing or
 * kinematic one alone, apply the change, then wake the body. The relative and explosion pushes
 * work out a vector and hand it to addForce. Reads fall back to zero, or to the object's transform
 * for the centre of mass, when there is no live body.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/Engine.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

using physics::BulletWorld;
using physics::toBt;
using physics::toNr;

// One flag serves all operations of this body: after a refused velocity has been logged, a later
// NaN force is still refused, but silently. The flag is mutable so that this check can stay const.
bool Rigidbody::acceptable(Vec3 v, const char* what) const {
    if (v.finite()) return true;
    if (!reportedInput_) {
        reportedInput_ = true;
        logError("physics: Rigidbody of '{}' refused a non-finite {}", object()->path(), what);
    }
    return false;
}

// Defined here because the header only declares BodyState, and unique_ptr needs the whole type to
// delete it.
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::onEnable() {
    if (auto* w = BulletWorld::of(object())) w->bodyEnabled(*this);
}

void Rigidbody::onDisable() {
    if (auto* w = BulletWorld::worldOf(*this)) w->bodyDisabled(*this);
}

Vec3 Rigidbody::velocity() const {
    const btRigidBody* b = BulletWorld::liveBody(*this);
    return b ? toNr(b->getLinearVelocity()) : Vec3{};
}

void Rigidbody::setVelocity(Vec3 v) {
    if (!acceptable(v, "velocity")) return;
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    // Bullet's linear factor scales each world axis, and setLinearVelocity does not apply it by
    // itself. With a factor of (1, 0, 1) a wish of (3, 4, 5) becomes (3, 0, 5); without the
    // product the body would move along a locked axis.
    b->setLinearVelocity(toBt(v) * b->getLinearFactor());
    b->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* b = BulletWorld::liveBody(*this);
    return b ? toNr(b->getAngularVelocity()) : Vec3{};
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!acceptable(w, "angular velocity")) return;
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    b->setAngularVelocity(toBt(w) * b->getAngularFactor());
    b->activate(true);
}

Vec3 Rigidbody::pointVelocity(Vec3 p) const {
    const btRigidBody* b = BulletWorld::liveBody(*this);
    // Bullet wants the offset from the centre of mass in world axes and returns v + w × r. Spin
    // (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return b ? toNr(b->getVelocityInLocalPoint(toBt(p) - b->getCenterOfMassPosition())) : Vec3{};
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (const btRigidBody* b = BulletWorld::liveBody(*this)) return toNr(b->getCenterOfMassPosition());
    return object()->transformPoint(centerOfMass);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (!acceptable(force, "force")) return;
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's later division: 3 m/s² on 1200 kg is
            // applied as 3600 N.
            b->applyCentralForce(f * b->getMass());
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) {
    // Rotates without scaling, so the strength is kept. The finite check happens in addForce, on
    // the rotated vector.
    addForce(object()->rotation() * force, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 point, ForceMode mode) {
    if (!acceptable(force, "force") || !acceptable(point, "position")) return;
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    const btVector3 f = toBt(force);
    const btVector3 rel = toBt(point) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(f * b->getMass(), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // Sent as an impulse of mass times change, so the centre of mass gains `f` while the
            // spin still follows from the lever arm and the inertia.
            b->applyImpulse(f * b->getMass(), rel);
            break;
    }
    b->activate(true);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!acceptable(torque, "torque")) return;
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    const btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
            // Written straight into the spin, so the inertia need not be known. With a fixed step
            // of 0.02 s, 5 rad/s² adds 0.1 rad/s per call.
            b->setAngularVelocity(b->getAngularVelocity() +
                                  t * b->getAngularFactor() * gameTime().fixedDeltaTime());
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // The three scalars are packed into a vector so that one check covers them.
    if (!acceptable(centre, "explosion centre") || !acceptable({force, radius, upwardsModifier}, "explosion"))
        return;
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    btVector3 lo, hi;
    b->getAabb(lo, hi);
    const btVector3 c = toBt(centre);
    // Clamping the centre to the world bounds gives their nearest point. A centre inside them is
    // its own nearest point, so d is 0 and the push has full strength. Bounds starting 4 m away
    // with radius 10 give a falloff of 0.6.
    const btVector3 nearest(btClamped(c.x(), lo.x(), hi.x()), btClamped(c.y(), lo.y(), hi.y()),
                            btClamped(c.z(), lo.z(), hi.z()));
    const float d = (nearest - c).length();
    if (radius > 0 && d > radius) return;
    const float falloff = radius > 0 ? 1.0f - d / radius : 1.0f;
    btVector3 dir = b->getCenterOfMassPosition() - (c - btVector3(0, upwardsModifier, 0));
    // A blast exactly at the centre of mass has no direction and normalizing would divide by zero,
    // so it pushes straight up.
    dir = dir.length2() > 1e-12f ? dir.normalized() : btVector3(0, 1, 0);
    // Applied at the centre of mass, so a blast adds no spin.
    addForce(toNr(dir * (force * falloff)), mode);
}

bool Rigidbody::isSleeping() const {
    const btRigidBody* b = BulletWorld::liveBody(*this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = BulletWorld::liveBody(*this)) b->activate(true);
}

void Rigidbody::sleep() {
    btRigidBody* b = BulletWorld::liveBody(*this);
    if (!b || b->isKinematicObject()) return;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // The velocities are cleared first so that a later wake does not resume the old motion. Bullet
    // ignores this state change on a body whose deactivation is disabled.
    b->setActivationState(ISLAND_SLEEPING);
}

// Velocity and sleep are not fields: they live in the Bullet body.
NR_REGISTER(Rigidbody, c) {
    c.field("mass", &Rigidbody::mass);
    c.field("drag", &Rigidbody::drag);
    c.field("angularDrag", &Rigidbody::angularDrag);
    c.field("useGravity", &Rigidbody::useGravity);
    c.field("isKinematic", &Rigidbody::isKinematic);
    c.field("freezeRotation", &Rigidbody::freezeRotation);
    c.field("constraints", &Rigidbody::constraints);
    c.field("centerOfMass", &Rigidbody::centerOfMass);
}

}  // namespace nr
