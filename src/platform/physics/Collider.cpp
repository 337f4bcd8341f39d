/*
 * Connects a collider to its physics world and answers where it is and what body carries it. The
 * enable, disable, destroy and refresh methods each look up the world and pass the collider on,
 * doing nothing when there is none. bounds() works from the object's current transform and the
 * virtual shape(), so it needs no physics world.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/scene/ClassBuilder.h"

#include <cmath>

namespace nr {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::onEnable() {
    if (auto* w = physics::BulletWorld::of(object())) w->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (auto* w = physics::BulletWorld::worldOf(*this)) w->colliderDisabled(*this);
}

void Collider::onDestroy() {
    if (auto* w = physics::BulletWorld::of(object())) w->colliderDestroyed(*this);
}

void Collider::refresh() {
    if (auto* w = physics::BulletWorld::worldOf(*this)) w->colliderRefresh(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (dynamic_cast<const CharacterController*>(this)) return nullptr;
    // A body already recorded in the physics state wins over the search through the parents.
    if (state_ && state_->body) return state_->body->rb;
    // The walk starts at the collider's own object, so the nearest running Rigidbody is found and
    // stopped ones are passed over.
    for (const SceneObject* o = object(); o; o = o->parent())
        for (auto& up : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(up.get()); rb && rb->running()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    const SceneObject* o = object();
    const Vec3 s = o->lossyScale();
    // A mirrored object has negative scale, which would give negative sizes without fabs.
    const Shape sh = shape({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // A character's capsule stays upright however its object is turned.
    const Quat q = dynamic_cast<const CharacterController*>(this) ? Quat{} : o->rotation();
    const Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
    auto absv = [](Vec3 v) { return Vec3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; };
    Vec3 ext;
    switch (sh.kind) {
        case Shape::Box:
            // Sums how far each turned half edge reaches along the world axes: a half size of 1
            // turned 45 degrees about Y reaches about 1.41 in x.
            ext = absv(ax) * sh.halfExtents.x + absv(ay) * sh.halfExtents.y + absv(az) * sh.halfExtents.z;
            break;
        case Shape::Sphere:
            ext = Vec3{1, 1, 1} * sh.radius;
            break;
        case Shape::Capsule: {
            const Vec3 axis = sh.axis == 0 ? ax : sh.axis == 2 ? az : ay;
            // Half the straight part without the caps: height 2 and radius 0.5 leave 0.5, so an
            // upright capsule extends 1 in y.
            const float half = std::max(0.0f, sh.height * 0.5f - sh.radius);
            ext = absv(axis) * half + Vec3{1, 1, 1} * sh.radius;
            break;
        }
    }
    return {o->transformPoint(center), ext};
}

NR_REGISTER(Collider, c) {
    c.field("isTrigger", &Collider::isTrigger);
    c.field("center", &Collider::center);
    c.field("friction", &Collider::friction);
    c.field("bounciness", &Collider::bounciness);
}

}  // namespace nr
