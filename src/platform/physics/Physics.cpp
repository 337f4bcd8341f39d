/*
 * Forwards the static physics calls to a BulletWorld and gives a plain answer when none is found.
 * Queries and gravity use the active world, while the ignore calls use the world of the first
 * collider's object.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/bullet/BulletWorld.h"

namespace nr {

using physics::BulletWorld;

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, int layerMask,
                      bool includeTriggers) {
    BulletWorld* w = BulletWorld::active();
    // Without an active world the result is false and `hit` is left untouched.
    return w && w->raycast(origin, direction, maxDistance, hit, layerMask, includeTriggers);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 centre, float radius, int layerMask,
                                              bool includeTriggers) {
    std::vector<Collider*> out;
    if (BulletWorld* w = BulletWorld::active())
        w->overlapSphere(centre, radius, layerMask, includeTriggers, out);
    return out;
}

void Physics::ignoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) return;
    if (BulletWorld* w = BulletWorld::of(a->object())) w->setIgnored(a, b, ignore);
}

bool Physics::getIgnoreCollision(Collider* a, Collider* b) {
    if (!a || !b) return false;
    BulletWorld* w = BulletWorld::of(a->object());
    return w && w->isIgnored(a, b);
}

Vec3 Physics::gravity() {
    BulletWorld* w = BulletWorld::active();
    // The standard value stands in until a world is active.
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(Vec3 g) {
    // With no active world the value is dropped, not kept for a later one, so gravity() goes on
    // returning its default.
    if (BulletWorld* w = BulletWorld::active()) w->setGravity(g);
}

}  // namespace nr
