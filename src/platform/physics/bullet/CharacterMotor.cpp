/*
 * Moves an upright capsule by shape casts instead of leaving it to Bullet's solver. A call to move
 * loads one controller's shape, skin and slope limit into members that the helpers read, so they
 * work only within a move. The position is handled as the capsule's centre and is written back to
 * the object and to Bullet at the end. The passes share flags_, which gathers what was touched,
 * and the grounded state stored by one move decides whether the next may climb a step.
 */
#include "platform/physics/bullet/CharacterMotor.h"

#include "platform/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/physics/bullet/GatherCallbacks.h"
#include "platform/physics/bullet/ShapeWalk.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace nr::physics {

namespace {

// Each round handles one contact; motion still left after the last round is dropped.
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;
const btVector3 kUp(0, 1, 0);

// CharacterMotor::ignores is private, so the callbacks take a function pointer made from a lambda
// inside a member function, which may call it.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const CharacterMotor* m, const btVector3& d,
                  bool (*skip)(const CharacterMotor*, const btCollisionObject*))
        : motor(m), dir(d), skipFn(skip) {}
    // This replaces Bullet's group and mask test, so ignores alone decides what can block.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !skipFn(motor, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    // Walking along (1,0,0), a wall with normal (-1,0,0) gives -1 and counts, while the floor's
    // (0,1,0) gives 0 and is passed over. A rejected hit leaves the closest fraction alone, so
    // surfaces farther on are still found.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // What the capsule moves along or away from does not stop it (so it can leave a wall it touches).
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
    const CharacterMotor* motor;
    btVector3 dir;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    bool (*skipFn)(const CharacterMotor*, const btCollisionObject*);
};

struct SolidRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& from, const btVector3& to, const CharacterMotor* m,
                     bool (*skip)(const CharacterMotor*, const btCollisionObject*))
        : ClosestRayResultCallback(from, to), motor(m), skipFn(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !skipFn(motor, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    const CharacterMotor* motor;
    bool (*skipFn)(const CharacterMotor*, const btCollisionObject*);
};

}  // namespace

bool CharacterMotor::ignores(const btCollisionObject* o) const {
    if (o == self_ || !o->hasContactResponse()) return true;
    const int kind = o->getUserIndex();
    if (kind == kKindTrigger) return true;
    // The kind is checked before the user pointer is cast, since only our own kinds are known to
    // hold a state there. Other objects count as solid.
    if (!isOurKind(kind) || world_.ignored_.empty()) return false;
    if (kind == kKindBody) {
        // The parts form one collision object, so a single ignored part makes the capsule pass
        // through the whole body.
        for (ColliderState* p : static_cast<BodyState*>(o->getUserPointer())->parts)
            if (world_.isIgnored(collider_, p->collider)) return true;
        return false;
    }
    return world_.isIgnored(collider_, static_cast<ColliderState*>(o->getUserPointer())->collider);
}

CharacterMotor::Hit CharacterMotor::sweep(const btVector3& from, const btVector3& dir, float length) const {
    Hit h;
    // Callers stop one skin short of a hit, so surfaces just past the end matter too. With skin
    // 0.08 and length 1, one at 1.05 must stop the capsule at 0.97. The returned distance can
    // therefore exceed the length, and a sweep of length zero still probes 0.16 ahead.
    const float reach = length + 2 * skin_;
    SweepCallback cb(this, dir,
                     [](const CharacterMotor* m, const btCollisionObject* o) { return m->ignores(o); });
    const btTransform a(btQuaternion::getIdentity(), from);
    const btTransform b(btQuaternion::getIdentity(), from + dir * reach);
    world_.dynamics().convexSweepTest(shape_, a, b, cb);
    if (cb.hasHit()) {
        h.hit = true;
        h.distance = cb.m_closestHitFraction * reach;
        h.normal = cb.normal;
        h.point = cb.point;
    }
    return h;
}

bool CharacterMotor::walkableUnder(const btVector3& point, const btVector3& centre) const {
    btVector3 out = point - centre;
    out.setY(0);
    // A contact straight below the centre has no outward direction, and normalizing it would
    // divide by zero.
    if (out.length2() > 1e-8f) out.normalize();
    // The ray starts slightly beyond the edge and above it, to land on the step's top. For an edge
    // at height 0.3 it runs from 0.35 down to 0.2. Finding nothing counts as not walkable.
    const btVector3 from = point + out * 0.02f + kUp * 0.05f;
    const btVector3 to = from - kUp * 0.15f;
    SolidRayCallback ray(from, to, this,
                         [](const CharacterMotor* m, const btCollisionObject* o) { return m->ignores(o); });
    world_.dynamics().rayTest(from, to, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= cosSlope_;
}

void CharacterMotor::slide(btVector3& pos, btVector3 motion) {
    for (int i = 0; i < kSlideIterations; ++i) {
        const float len = motion.length();
        if (len < 1e-5f) return;
        const btVector3 dir = motion / len;
        const Hit h = sweep(pos, dir, len);
        if (!h.hit || h.distance - skin_ >= len) {
            pos += motion;
            return;
        }
        // A capsule already inside the skin distance stays where it is; it is not pulled back.
        const float moved = std::max(0.0f, h.distance - skin_);
        pos += dir * moved;
        const btVector3& n = h.normal;
        flags_ |= n.y() >= cosSlope_ ? kCollidedBelow : n.y() < -0.7f ? kCollidedAbove : kCollidedSides;
        btVector3 rest = dir * (len - moved);
        if (n.y() >= cosSlope_) {
            // Climbing is the step passes' work: sliding here never lifts it over an edge.
            rest -= n * rest.dot(n);
            // Following a walkable slope upwards would lift the capsule here, so only the
            // horizontal part is kept.
            if (rest.y() > 0) rest.setY(0);
        } else if (n.y() < 0) {
            rest -= n * rest.dot(n);
        } else {
            // Too steep to walk: it blocks like an upright wall, so sliding never climbs it.
            btVector3 wall(n.x(), 0, n.z());
            // With a slope limit near zero, an almost vertical normal can get here, leaving no
            // horizontal direction to normalize.
            if (wall.length2() < 1e-8f) return;
            wall.normalize();
            // With a 45 degree limit, motion (1,0,0) against normal (-0.8,0.6,0) meets the wall
            // (-1,0,0) and stops. Projecting on the normal itself would leave (0.36,0.48,0), a
            // climb.
            rest -= wall * rest.dot(wall);
        }
        motion = rest;
    }
}

btVector3 CharacterMotor::depenetrate(btVector3 pos) {
    auto& found = world_.candidates_;
    // Each round resolves only the deepest overlap and then gathers again, because a push can end
    // one overlap and start another.
    for (int iter = 0; iter < kDepenetrationIterations; ++iter) {
        btVector3 lo, hi;
        shape_->getAabb(btTransform(btQuaternion::getIdentity(), pos), lo, hi);
        found.clear();
        GatherCallback gather(found);
        world_.dynamics().getBroadphase()->aabbTest(lo, hi, gather);
        const btTransform at(btQuaternion::getIdentity(), pos);
        btVector3 push(0, 0, 0);
        float deepest = 0;
        auto test = [&](const btCollisionShape* s, const btTransform& t, int) {
            if (!s->isConvex()) return;
            btGjkEpaSolver2::sResults res;
            if (!btGjkEpaSolver2::Penetration(shape_, at, static_cast<const btConvexShape*>(s), t,
                                              t.getOrigin() - pos, res))
                return;
            // The two witnesses are the capsule's deepest point and its match on the solid's
            // surface, so their difference moves the capsule out.
            const btVector3 out = res.witnesses[1] - res.witnesses[0];
            const float depth = out.length();
            if (depth > deepest && finite(out)) {
                deepest = depth;
                push = out;
            }
        };
        for (const btCollisionObject* o : found)
            if (!ignores(o)) forEachShape(o, test);
        if (deepest <= 1e-4f) break;
        // Half a skin is added to leave a gap: with skin 0.08, an overlap of 0.1 moves the capsule
        // 0.14.
        pos += push + push.normalized() * (0.5f * skin_);
    }
    return pos;
}

int CharacterMotor::move(CharacterController& cc, Vec3 displacement) {
    ColliderState* s = cc.state_.get();
    if (!s || s->world != &world_) return kCollidedNone;
    // A controller enabled just now joins the world here, so its first move is not lost. The mode
    // is checked again because it may still not be a character afterwards.
    if (s->mode == ColliderMode::Pending) world_.flush();
    if (s->mode != ColliderMode::Character) return kCollidedNone;
    SceneObject* o = cc.object();
    if (!displacement.finite()) {
        world_.reportNaN(s->reportedNaN, o, "character controller move");
        return kCollidedNone;
    }
    shape_ = static_cast<const btConvexShape*>(s->shape);
    self_ = s->object.get();
    collider_ = &cc;
    skin_ = std::max(float(cc.skinWidth), 1e-3f);
    cosSlope_ = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    flags_ = kCollidedNone;

    const btVector3 start = toBt(o->transformPoint(cc.center));
    const auto* capsule = static_cast<const btCapsuleShape*>(shape_);
    // Taken before any push or climb, so the height limit for edges is measured from where the
    // move began.
    const float startFeet = start.y() - capsule->getHalfHeight() - capsule->getRadius();
    btVector3 pos = depenetrate(start);
    const btVector3 horizontal(displacement.x, 0, displacement.z);
    const float vertical = displacement.y;
    float climbed = 0, stepUp = 0;
    bool grounded = false;
    // A shorter move skips the upward and sideways passes, but the ground check below still runs
    // unless it rises.
    if (displacement.length() >= cc.minMoveDistance) {
        // Only a controller that stood on ground after its last move is lifted, so one in the air
        // gets no step up.
        stepUp = cc.grounded_ && horizontal.length2() > 0 ? std::max(float(cc.stepOffset), 0.0f) : 0.0f;
        const float upLen = stepUp + std::max(vertical, 0.0f);
        if (upLen > 0) {
            const Hit h = sweep(pos, kUp, upLen);
            climbed = h.hit ? std::clamp(h.distance - skin_, 0.0f, upLen) : upLen;
            if (h.hit && climbed < upLen && vertical > 0) flags_ |= kCollidedAbove;
            pos += kUp * climbed;
        }
        slide(pos, horizontal);
    }
    if (vertical <= 0 || stepUp > 0) {
        // Down again by the step climbed and the fall asked for; the sweep also probes for ground.
        const float downLen = std::min(climbed, stepUp) + std::max(-vertical, 0.0f);
        const Hit h = sweep(pos, -kUp, downLen);
        if (!h.hit) {
            pos -= kUp * downLen;
        } else {
            const float moved = std::clamp(h.distance - skin_, 0.0f, downLen);
            pos -= kUp * moved;
            // An edge counts as ground only within a step of where the feet were: no climbing beyond it.
            const bool edge = h.point.y() <= startFeet + std::max(float(cc.stepOffset), 0.0f) + skin_ &&
                              walkableUnder(h.point, pos);
            // The rounded bottom can touch an edge with a steep normal, so either test is enough.
            // With the feet at 0, step 0.3 and skin 0.08, edges up to 0.38 qualify.
            if (h.normal.y() >= cosSlope_ || edge) {
                grounded = true;
                flags_ |= kCollidedBelow;
            } else {
                // On a slope too steep to stand on: the rest of the fall slides down it.
                flags_ |= kCollidedSides;
                btVector3 rest = -kUp * (downLen - moved);
                rest -= h.normal * rest.dot(h.normal);
                slide(pos, rest);
            }
        }
    }

    const btVector3 delta = pos - start;
    // The change is added to the object's position, because pos is the capsule's centre and not
    // the object's origin.
    o->setWorldPoseFromPhysics(o->position() + toNr(delta), o->rotation());
    s->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    s->lastPosition = toNr(pos);
    const float dt = Engine::exists() ? gameTime().deltaTime() : 0.0f;
    // This is the speed achieved, not the one asked for: 0.1 in 0.02 seconds gives 5, and a
    // blocked move gives none. Without elapsed time it is zero, which avoids a division by zero.
    cc.velocity_ = dt > 0 ? toNr(delta) / dt : Vec3{};
    cc.grounded_ = grounded;
    cc.flags_ = flags_;
    return flags_;
}

void CharacterMotor::teleported(CharacterController& cc) {
    cc.velocity_ = {};
    cc.fallSpeed_ = 0;
}

}  // namespace nr::physics
