#pragma once
// What stands behind the world's collision objects, and the one walk over their shapes that the exact
// tests share (triggers, ray casts, sphere overlaps, the character motor, the wheel rays): a body's
// compound is visited child by child, each at its world pose.

#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/ColliderState.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace nr::physics {

/// The body behind a collision object of the world, or null.
inline BodyState* bodyAt(const btCollisionObject* o) {
    if (!o || o->getUserIndex() != kKindBody) return nullptr;
    return static_cast<BodyState*>(o->getUserPointer());
}

/// The collider behind a collision object (child `childIndex` of a body's compound), or null.
inline ColliderState* colliderAt(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    const int kind = o->getUserIndex();
    if (kind == kKindBody) {
        auto* b = static_cast<BodyState*>(o->getUserPointer());
        if (b->parts.empty()) return nullptr;
        if (b->compound && childIndex >= 0 && childIndex < int(b->parts.size()))
            return b->parts[size_t(childIndex)];
        return b->parts[0];
    }
    if (isOurKind(kind)) return static_cast<ColliderState*>(o->getUserPointer());
    return nullptr;
}

namespace detail {
template <class Visit>
void walkShape(const btCollisionShape* s, const btTransform& t, int child, Visit& visit) {
    if (!s->isCompound()) {
        visit(s, t, child);
        return;
    }
    const auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        walkShape(c->getChildShape(i), t * c->getChildTransform(i), child < 0 ? i : child, visit);
}
}  // namespace detail

/// Calls `visit(shape, worldPose, child)` for every shape of `o` that is not a compound: the object's own,
/// or each one in its compound, where `child` is the index of the compound's child it belongs to (-1 for
/// an object without a compound).
template <class Visit>
void forEachShape(const btCollisionObject* o, Visit&& visit) {
    detail::walkShape(o->getCollisionShape(), o->getWorldTransform(), -1, visit);
}

/// Calls `visit(collider, shape, worldPose)` for every collider behind a collision object of the world:
/// each solid part of a body, or the collider whose own object it is. Objects of others are skipped.
template <class Visit>
void forEachCollider(const btCollisionObject* o, Visit&& visit) {
    if (!isOurKind(o->getUserIndex())) return;
    forEachShape(o, [&](const btCollisionShape* s, const btTransform& t, int child) {
        if (ColliderState* c = colliderAt(o, child)) visit(c, s, t);
    });
}

}  // namespace nr::physics
