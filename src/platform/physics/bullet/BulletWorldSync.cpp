/*
 * Carries poses both ways between scene objects and Bullet. Simulated bodies come out through
 * setWorldTransform into bodyMoved, and kinematic bodies go in when a step calls
 * getWorldTransform. Poses written straight to an object arrive in objectWritten, while
 * followTransforms polls the loose colliders. Moved colliders end in moveOwnObject, which records
 * the pose it passed on, and the polling compares against that record.
 */
#include "platform/physics/bullet/BulletWorld.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorldCore.h"
#include "platform/physics/bullet/CharacterMotor.h"
#include "platform/physics/bullet/GatherCallbacks.h"
#include "platform/physics/bullet/ShapeWalk.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

namespace nr::physics {

namespace {
// Farther than a kinematic body moves in one step: a jump, which is a teleport.
constexpr float kKinematicJump = 2.0f;
constexpr float kKinematicTurn = 1.0f;  // radians
}  // namespace

void BulletWorld::teleport(BodyState& b) {
    btRigidBody& body = *b.body;
    restAt(body, b.poseFromObject());
    // A sleeping body is not simulated, so one placed in mid-air would hang there unless woken.
    if (!b.kinematic) body.activate(true);
    // The broadphase keeps its own bounds; until they are refreshed, queries look for the body at
    // the old place.
    if (b.inWorld) dynamics().updateSingleAabb(&body);
    moveTriggersOf(b);
}

void BulletWorld::moveOwnObject(ColliderState& s) {
    const btTransform t = colliderPose(s);
    s.lastPosition = toNr(t.getOrigin());
    s.lastRotation = s.collider->object()->rotation();
    if (!s.object) return;
    btVector3 wasLo(0, 0, 0), wasHi(0, 0, 0);
    // The old bounds are copied now, because re-adding the object or refreshing its bounds
    // overwrites them.
    if (const btBroadphaseProxy* p = s.object->getBroadphaseHandle()) {
        wasLo = p->m_aabbMin;
        wasHi = p->m_aabbMax;
    }
    s.object->setWorldTransform(t);
    if (auto* rb = btRigidBody::upcast(s.object.get())) rb->setInterpolationWorldTransform(t);
    if (s.mode == ColliderMode::Static && !s.moved) {
        // From now on it may move into triggers.
        s.moved = true;
        // Bullet takes group and mask when an object is added, so changing them means removing it
        // and adding it again. The flag makes this happen once; later moves only refresh the
        // bounds.
        removeOwnObject(s);
        addOwnObject(s, kGroupMovedStatic, kMaskMovedStatic);
    } else {
        dynamics().updateSingleAabb(s.object.get());
    }
    if (s.mode == ColliderMode::Static) {
        // Bodies asleep on it or against it must notice that it went.
        btVector3 lo, hi;
        s.object->getCollisionShape()->getAabb(t, lo, hi);
        // One box spans both places: for a move from x 0..1 to x 5..6 it covers 0..6, including
        // bodies in between.
        lo.setMin(wasLo);
        hi.setMax(wasHi);
        wakeBodiesIn(lo, hi);
    }
}

void BulletWorld::wakeBodiesIn(const btVector3& lo, const btVector3& hi) {
    // The list is scratch space shared with CharacterMotor::depenetrate, and gathering appends, so
    // each use clears it first.
    candidates_.clear();
    GatherCallback gather(candidates_);
    core_->world.getBroadphase()->aabbTest(lo, hi, gather);
    for (const btCollisionObject* o : candidates_)
        if (BodyState* b = bodyAt(o); b && !b->kinematic) b->body->activate(true);
}

void BulletWorld::moveTriggersOf(BodyState& b) {
    for (ColliderState* t : b.triggers) {
        const SceneObject* o = t->collider->object();
        if (o->transformPoint(t->collider->center) != t->lastPosition || o->rotation() != t->lastRotation)
            moveOwnObject(*t);
    }
}

void BulletWorld::bodyMoved(BodyState& b, const btTransform& t) {
    SceneObject* o = b.rb->object();
    // A non-finite pose is not written to the object, whose own pose then gives teleport a place
    // to put the body back.
    if (!finite(t)) {
        reportNaN(b.reportedNaN, o, "body");
        teleport(b);
        return;
    }
    // Bullet's pose is that of the centre of mass, so the turned offset is taken off again,
    // undoing poseFromObject. With offset (0,1,0), a body at (0,5,0) turned half way round z puts
    // its object at (0,6,0).
    const btQuaternion q = t.getRotation();
    const btVector3 p =
        b.comOffset == Vec3{} ? t.getOrigin() : t.getOrigin() - quatRotate(q, toBt(b.comOffset));
    o->setWorldPoseFromPhysics(toNr(p), toNr(q));
    if (!b.triggers.empty()) moveTriggersOf(b);
}

void BulletWorld::reportNaN(bool& reported, const SceneObject* o, const char* what) {
    if (reported) return;
    reported = true;
    logError("physics: the {} of '{}' reached a non-finite pose; put back where its object stands", what,
             o->path());
}

void BulletWorld::followTransforms() {
    for (size_t i = 0; i < loose_.size(); ++i) {
        ColliderState& s = *loose_[i];
        const SceneObject* o = s.collider->object();
        const Vec3 p = o->transformPoint(s.collider->center);
        // A character's rotation is left out: the motor keeps its capsule upright, so turning
        // alone is no reason to move it.
        if (p != s.lastPosition || (s.mode != ColliderMode::Character && o->rotation() != s.lastRotation))
            moveOwnObject(s);
    }
}

void BulletWorld::objectWritten(SceneObject& o) {
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
            if (!rb->state_ || rb->state_->world != this || !rb->state_->inWorld) continue;
            BodyState& b = *rb->state_;
            if (!b.kinematic) {
                teleport(b);
            } else {
                // A kinematic body goes there at the next step, at the speed that takes (so it pushes
                // what is in its way); queries see it there at once.
                b.body->setWorldTransform(b.poseFromObject());
                dynamics().updateSingleAabb(b.body.get());
                moveTriggersOf(b);
            }
        } else if (auto* col = dynamic_cast<Collider*>(c)) {
            ColliderState* s = col->state_.get();
            if (!s || s->world != this) continue;
            switch (s->mode) {
                case ColliderMode::Character:
                    moveOwnObject(*s);
                    CharacterMotor::teleported(static_cast<CharacterController&>(*col));
                    break;
                case ColliderMode::Trigger:
                case ColliderMode::Static:
                    moveOwnObject(*s);
                    break;
                case ColliderMode::BodyPart:
                    // A write to the body's own object moves its parts along with it. Only a part
                    // on another object has changed its place within the compound shape.
                    if (s->body->rb->object() != &o && s->body->inWorld) updateChildPoses(*s->body);
                    break;
                default:
                    break;
            }
        }
    }
}

// --- motion state ------------------------------------------------------------------------------------

BodyState::~BodyState() = default;

btTransform BodyState::poseFromObject() const {
    const SceneObject* o = rb->object();
    const Quat q = o->rotation();
    return pose(q, o->position() + q * comOffset);
}

void BodyState::getWorldTransform(btTransform& t) const {
    t = poseFromObject();
    // A kinematic body that jumped (placed elsewhere, not moved along) arrives at rest.
    if (body && kinematic) {
        // Bullet takes a kinematic body's velocity from the difference between its interpolation
        // pose and the new one, so making them equal gives zero. At 60 steps a second a move of
        // 1.5 passes as 90 units per second, while one of 2.5 is over the limit and arrives
        // without speed.
        const btTransform& was = body->getInterpolationWorldTransform();
        if ((was.getOrigin() - t.getOrigin()).length2() > kKinematicJump * kKinematicJump ||
            was.getRotation().angleShortestPath(t.getRotation()) > kKinematicTurn)
            body->setInterpolationWorldTransform(t);
    }
    // A kinematic body's triggers follow it when the step reads its pose.
    if (inWorld && kinematic && !triggers.empty()) world->moveTriggersOf(const_cast<BodyState&>(*this));
}

void BodyState::setWorldTransform(const btTransform& t) {
    if (world) world->bodyMoved(*this, t);
}

}  // namespace nr::physics
