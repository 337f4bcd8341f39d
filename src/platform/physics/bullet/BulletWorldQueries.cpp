/*
 * Answers ray and sphere queries on the Bullet world in two stages. The broadphase first gathers
 * objects whose bounds may be touched into candidates_, then exact shape tests pick out the
 * colliders that count. Both queries use candidates_ as scratch space, so one must not start while
 * another is still walking it.
 */
#include "platform/physics/bullet/BulletWorld.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorldCore.h"
#include "platform/physics/bullet/GatherCallbacks.h"
#include "platform/physics/bullet/ShapeTests.h"
#include "platform/physics/bullet/ShapeWalk.h"

#include <algorithm>

namespace nr::physics {

namespace {

// The range check comes first because a shift by a negative count, or by 32 or more, is undefined.
// Layer 3 tests bit value 8, so a mask of 8 passes and a mask of 7 does not.
bool onLayers(const ColliderState* s, int mask) {
    const int layer = s->collider->layer();
    return layer >= 0 && layer < 32 && (uint32_t(mask) & (1u << layer));
}

// Rays need finite ends; this is farther than anything a scene holds.
constexpr float kLongestRay = 1e5f;

}  // namespace

bool BulletWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, int layerMask,
                          bool includeTriggers) {
    const float len = direction.length();
    // The negated comparison also turns away a NaN distance. Infinity passes and is cut to
    // kLongestRay below.
    if (!origin.finite() || !direction.finite() || len < 1e-9f || !(maxDistance > 0)) return false;
    flush();
    if (!core_) return false;
    const float reach = std::min(maxDistance, kLongestRay);
    // The direction need not have unit length: (0, 0, 2) with a reach of 10 is scaled by 5, so the
    // ray ends 10 away and a fraction of 0.25 becomes a distance of 2.5.
    const btVector3 from = toBt(origin), to = toBt(origin + direction * (reach / len));
    candidates_.clear();
    RayGatherCallback gather(from, to, candidates_);
    core_->world.getBroadphase()->rayTest(from, to, gather);
    ColliderState* best = nullptr;
    btScalar bestFraction = 2;
    btVector3 bestNormal(0, 1, 0);
    for (const btCollisionObject* o : candidates_) {
        if (!includeTriggers && o->getUserIndex() == kKindTrigger) continue;
        forEachCollider(o, [&](ColliderState* s, const btCollisionShape* shape, const btTransform& pose) {
            btScalar f;
            btVector3 n;
            if (onLayers(s, layerMask) && rayHitsShape(shape, pose, from, to, f, n) && f < bestFraction) {
                best = s;
                bestFraction = f;
                bestNormal = n;
            }
        });
    }
    // On a miss the caller's hit is left untouched.
    if (!best) return false;
    if (hit) {
        Collider* c = best->collider;
        hit->collider = c;
        hit->object = c->object();
        hit->rigidbody = best->mode == ColliderMode::BodyPart ? best->body->rb : nullptr;
        hit->point = toNr(from.lerp(to, bestFraction));
        hit->normal = toNr(bestNormal);
        hit->distance = bestFraction * reach;
    }
    return true;
}

void BulletWorld::overlapSphere(Vec3 centre, float radius, int layerMask, bool includeTriggers,
                                std::vector<Collider*>& out) {
    out.clear();
    if (!centre.finite() || !(radius >= 0)) return;
    flush();
    if (!core_) return;
    // A radius of 0 is accepted and tested as a tiny sphere.
    const btSphereShape sphere(std::max(radius, 1e-4f));
    const btTransform at(btQuaternion::getIdentity(), toBt(centre));
    candidates_.clear();
    GatherCallback gather(candidates_);
    const btVector3 r(radius, radius, radius);
    core_->world.getBroadphase()->aabbTest(at.getOrigin() - r, at.getOrigin() + r, gather);
    for (const btCollisionObject* o : candidates_) {
        if (!includeTriggers && o->getUserIndex() == kKindTrigger) continue;
        forEachCollider(o, [&](ColliderState* s, const btCollisionShape* shape, const btTransform& pose) {
            if (onLayers(s, layerMask) && shapesOverlap(&sphere, at, shape, pose)) out.push_back(s->collider);
        });
    }
    // Ordering by sequence() makes the result independent of the broadphase's order, and puts
    // repeats of a collider side by side for unique().
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->sequence() < b->sequence(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace nr::physics
