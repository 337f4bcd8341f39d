#include "platform/physics/bullet/BulletWorld.h"

#include "platform/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletAccess.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/CharacterMotor.h"
#include "platform/physics/bullet/GatherCallbacks.h"
#include "platform/physics/bullet/ShapeTests.h"
#include "platform/physics/bullet/ShapeWalk.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr {

std::unique_ptr<PhysicsWorld> PhysicsWorld::create(Scene& scene) {
    return std::make_unique<physics::BulletWorld>(scene);
}

namespace physics {

namespace {

// Which groups each kind of object pairs with in the broadphase. A pair forms only when each side's
// mask holds the other's group. Static colliders meet only what can move into them; triggers meet every
// solid that moves (a kinematic body frozen inside a trigger included, which Bullet's default filters
// would drop), and a trigger moving with a body also meets static colliders; triggers never meet.
constexpr int kMaskDynamic = -1;
constexpr int kMaskStatic = kGroupDynamic | kGroupBodyTrigger;
constexpr int kMaskMovedStatic = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic | kGroupMovedStatic | kGroupCharacter;
constexpr int kMaskBodyTrigger = kMaskTrigger | kGroupStatic;
constexpr int kMaskCharacter = kGroupDynamic | kGroupTrigger | kGroupBodyTrigger;

constexpr float kMinMass = 1e-3f;
// Farther than a kinematic body moves in one step: a jump, which is a teleport.
constexpr float kKinematicJump = 2.0f;
constexpr float kKinematicTurn = 1.0f;  // radians

ContactStartedCallback gPreviousContactStarted = nullptr;
bool gContactHookInstalled = false;

Vec3 absScale(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Bullet's damping scales the velocity by (1 - d) per second; drag asks for e^-drag per second.
float dampingFor(float drag) {
    return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f;
}

}  // namespace

// --- Bullet objects ----------------------------------------------------------------------------------

namespace {
struct Dispatcher final : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, BulletWorld* w) : btCollisionDispatcher(config), owner(w) {}
    BulletWorld* owner;
};

btDefaultCollisionConstructionInfo constructionInfo() {
    btDefaultCollisionConstructionInfo info;
    // A settled pile of a thousand boxes holds over four thousand contact manifolds; pools that fit them
    // (about 9 MB, taken when a scene first uses physics) keep the steady state free of heap allocations.
    info.m_defaultMaxPersistentManifoldPoolSize = 8192;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 8192;
    return info;
}

// Bullet's solver grows some of its scratch arrays one element at a time, so a pile that keeps growing
// allocates on most steps; this one doubles them whenever they grew.
struct Solver final : btSequentialImpulseConstraintSolver {
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override {
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer,
            dispatcher);
        grow(m_tmpSolverBodyPool, reserved[0]);
        grow(m_orderTmpConstraintPool, reserved[1]);
        grow(m_orderNonContactConstraintPool, reserved[2]);
        grow(m_orderFrictionConstraintPool, reserved[3]);
        grow(m_tmpConstraintSizesPool, reserved[4]);
        return r;
    }
    template <class A>
    static void grow(A& a, int& reserved) {
        if (a.capacity() <= reserved) return;
        reserved = 2 * a.capacity();
        a.reserve(reserved);
    }
    int reserved[5] = {};
};
}  // namespace

struct BulletWorld::Core {
    explicit Core(BulletWorld* owner)
        : config(constructionInfo()),
          dispatcher(&config, owner),
          world(&dispatcher, &broadphase, &solver, &config) {}
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world;
};

// Hears explicit writes of an object's transform (teleports) for every physics component on it.
struct BulletWorld::ObjectLink final : TransformHook {
    BulletWorld* world = nullptr;
    SceneObject* object = nullptr;
    TransformHook* previous = nullptr;
    int refs = 0;
    void transformWritten() override {
        world->objectWritten(*object);
        if (previous) previous->transformWritten();
    }
};

BulletWorld::BulletWorld(Scene& scene) : scene_(scene) {}

BulletWorld::~BulletWorld() {
    // Whatever is still registered (objects that outlive the scene) is taken out quietly.
    for (auto& [obj, link] : links_) {
        for (auto& up : obj->components()) {
            if (auto* c = dynamic_cast<Collider*>(up.get()); c && c->state_ && c->state_->world == this) {
                ColliderState& s = *c->state_;
                if (s.object && core_) removeOwnObject(s);
                s.object.reset();
                s.mode = ColliderMode::None;
                s.world = nullptr;
                s.body = nullptr;
                s.queued = false;
                s.looseIndex = -1;
                s.childIndex = -1;
            } else if (auto* rb = dynamic_cast<Rigidbody*>(up.get());
                       rb && rb->state_ && rb->state_->world == this) {
                BodyState& b = *rb->state_;
                if (b.inWorld && core_) core_->world.removeRigidBody(b.body.get());
                b.inWorld = false;
                b.world = nullptr;
                b.queued = false;
                b.dirty = false;
                b.index = -1;
                b.parts.clear();
                b.triggers.clear();
                b.compound.reset();
            }
        }
        if (obj->transformHook() == link.get()) obj->setTransformHook(link->previous);
    }
    links_.clear();
    core_.reset();
}

btDiscreteDynamicsWorld& BulletWorld::dynamics() {
    if (!core_) {
        core_ = std::make_unique<Core>(this);
        core_->dispatcher.setNearCallback(&BulletWorld::nearCallback);
        core_->world.setGravity(toBt(gravity_));
        // Sleeping and static objects do not move: their bounds need no refresh each step.
        core_->world.setForceUpdateAllAabbs(false);
        // Bodies report the pose of the step just taken, not an interpolated earlier one.
        core_->world.setLatencyMotionStateInterpolation(false);
        if (!gContactHookInstalled) {
            gContactHookInstalled = true;
            gPreviousContactStarted = gContactStartedCallback;
            gContactStartedCallback = &BulletWorld::contactStarted;
        }
    }
    return core_->world;
}

BulletWorld* BulletWorld::of(const SceneObject* o) {
    if (!o || !o->scene()) return nullptr;
    return dynamic_cast<BulletWorld*>(o->scene()->physics());
}

BulletWorld* BulletWorld::active() {
    if (!Engine::exists()) return nullptr;
    return dynamic_cast<BulletWorld*>(Engine::current().scene().physics());
}

// --- registration ------------------------------------------------------------------------------------

void BulletWorld::link(SceneObject* o) {
    auto& l = links_[o];
    if (!l) {
        l = std::make_unique<ObjectLink>();
        l->world = this;
        l->object = o;
        l->previous = o->transformHook();
        o->setTransformHook(l.get());
    }
    ++l->refs;
}

void BulletWorld::unlink(SceneObject* o) {
    auto it = links_.find(o);
    if (it == links_.end()) return;
    if (--it->second->refs > 0) return;
    if (o->transformHook() == it->second.get()) o->setTransformHook(it->second->previous);
    links_.erase(it);
}

void BulletWorld::queue(ColliderState& s) {
    s.mode = ColliderMode::Pending;
    if (!s.queued) {
        s.queued = true;
        pending_.push_back({&s, nullptr});
    }
}

void BulletWorld::queue(BodyState& b) {
    if (!b.queued) {
        b.queued = true;
        pending_.push_back({nullptr, &b});
    }
}

void BulletWorld::markDirty(BodyState& b) {
    if (!b.dirty) {
        b.dirty = true;
        dirtyBodies_.push_back(&b);
    }
}

void BulletWorld::colliderEnabled(Collider& c) {
    if (!c.state_) c.state_ = std::make_unique<ColliderState>(&c);
    ColliderState& s = *c.state_;
    if (s.world && s.world != this) return;
    if (s.world != this) {
        s.world = this;
        link(c.object());
    }
    if (s.mode == ColliderMode::None) queue(s);
}

void BulletWorld::colliderDisabled(Collider& c) {
    if (!c.state_ || c.state_->world != this) return;
    ColliderState& s = *c.state_;
    leave(s);
    s.world = nullptr;
    unlink(c.object());
}

void BulletWorld::colliderDestroyed(Collider& c) {
    ignored_.erase(std::remove_if(ignored_.begin(), ignored_.end(),
                                  [&c](const auto& p) { return p.first == &c || p.second == &c; }),
                   ignored_.end());
}

void BulletWorld::colliderRefresh(Collider& c) {
    if (!c.state_ || c.state_->world != this || c.state_->mode == ColliderMode::None) return;
    ColliderState& s = *c.state_;
    leave(s);
    queue(s);
}

void BulletWorld::bodyEnabled(Rigidbody& rb) {
    if (!rb.state_) rb.state_ = std::make_unique<BodyState>(&rb);
    BodyState& b = *rb.state_;
    if (b.world && b.world != this) return;
    if (b.world != this) {
        b.world = this;
        link(rb.object());
    }
    queue(b);
}

void BulletWorld::bodyDisabled(Rigidbody& rb) {
    if (!rb.state_ || rb.state_->world != this) return;
    BodyState& b = *rb.state_;
    if (b.inWorld) removeBody(b);
    if (b.index >= 0) {
        bodies_[size_t(b.index)] = bodies_.back();
        bodies_[size_t(b.index)]->index = b.index;
        bodies_.pop_back();
        b.index = -1;
    }
    // Its colliders become static (or join a body further up) at the next flush.
    auto parts = std::move(b.parts);
    auto triggers = std::move(b.triggers);
    b.parts.clear();
    b.triggers.clear();
    for (ColliderState* s : parts) {
        s->body = nullptr;
        s->mode = ColliderMode::None;
        s->childIndex = -1;
        if (s->collider->running()) queue(*s);
    }
    for (ColliderState* s : triggers) {
        leave(*s);
        if (s->collider->running()) queue(*s);
    }
    if (b.body) b.body->setCollisionShape(shapes_.empty());
    b.compound.reset();
    b.world = nullptr;
    unlink(rb.object());
}

BodyState* BulletWorld::owningBody(const Collider& c) const {
    for (const SceneObject* o = c.object(); o; o = o->parent()) {
        for (auto& up : o->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(up.get());
            if (rb && rb->running() && rb->state_ && rb->state_->world == this) return rb->state_.get();
        }
    }
    return nullptr;
}

btCollisionShape* BulletWorld::shapeFor(ColliderState& s) {
    Collider& c = *s.collider;
    Collider::Shape shape = c.shape(absScale(c.object()->lossyScale()));
    const bool bad = shape.kind == Collider::Shape::Box
                         ? !(shape.halfExtents.x > 0 && shape.halfExtents.y > 0 && shape.halfExtents.z > 0)
                         : !(shape.radius > 0);
    if (bad && !s.reportedShape) {
        s.reportedShape = true;
        logError("physics: collider {} on '{}' has a size of zero or less; using a tiny one", c.className(),
                 c.object()->path());
    }
    return shapes_.get(shape);
}

btTransform BulletWorld::colliderPose(const ColliderState& s) const {
    const SceneObject* o = s.collider->object();
    if (s.mode == ColliderMode::Character)
        return btTransform(btQuaternion::getIdentity(), toBt(o->transformPoint(s.collider->center)));
    return pose(o->rotation(), o->transformPoint(s.collider->center));
}

void BulletWorld::addOwnObject(ColliderState& s, int group, int mask) {
    s.object->setUserIndex(s.mode == ColliderMode::Trigger     ? kKindTrigger
                           : s.mode == ColliderMode::Character ? kKindCharacter
                                                               : kKindStatic);
    s.object->setUserPointer(&s);
    s.object->setFriction(s.collider->friction);
    s.object->setRestitution(s.collider->bounciness);
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics().addRigidBody(rb, group, mask);
    } else {
        dynamics().addCollisionObject(s.object.get(), group, mask);
    }
    if (s.mode == ColliderMode::Character) {
        s.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Never refreshed by the step; moveOwnObject updates its bounds when it moves.
        s.object->forceActivationState(ISLAND_SLEEPING);
    }
}

void BulletWorld::removeOwnObject(ColliderState& s) {
    if (auto* rb = btRigidBody::upcast(s.object.get()))
        core_->world.removeRigidBody(rb);
    else
        core_->world.removeCollisionObject(s.object.get());
}

void BulletWorld::join(ColliderState& s) {
    Collider& c = *s.collider;
    s.queued = false;
    if (!c.running()) {
        s.mode = ColliderMode::None;
        return;
    }
    dynamics();
    s.key = uint32_t(c.sequence());
    s.shape = shapeFor(s);
    const bool follows = !c.object()->isStatic();
    if (dynamic_cast<CharacterController*>(&c)) {
        s.mode = ColliderMode::Character;
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape);
        s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_CHARACTER_OBJECT);
        s.object->setWorldTransform(colliderPose(s));
        addOwnObject(s, kGroupCharacter, kMaskCharacter);
        if (follows) addLoose(s);
    } else if (c.isTrigger) {
        BodyState* body = owningBody(c);
        s.mode = ColliderMode::Trigger;
        s.body = body;
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape);
        s.object->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        s.object->setWorldTransform(colliderPose(s));
        if (body) {
            body->triggers.push_back(&s);
            addOwnObject(s, kGroupBodyTrigger, kMaskBodyTrigger);
        } else {
            addOwnObject(s, kGroupTrigger, kMaskTrigger);
            if (follows) addLoose(s);
        }
    } else if (BodyState* body = owningBody(c)) {
        s.mode = ColliderMode::BodyPart;
        s.body = body;
        body->parts.push_back(&s);
        markDirty(*body);
    } else {
        s.mode = ColliderMode::Static;
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape);
        info.m_startWorldTransform = colliderPose(s);
        s.object = std::make_unique<btRigidBody>(info);
        if (s.moved)
            addOwnObject(s, kGroupMovedStatic, kMaskMovedStatic);
        else
            addOwnObject(s, kGroupStatic, kMaskStatic);
        if (follows) addLoose(s);
    }
    if (s.object) {
        const btTransform& t = s.object->getWorldTransform();
        s.lastPosition = toNr(t.getOrigin());
        s.lastRotation = c.object()->rotation();
    }
}

void BulletWorld::leave(ColliderState& s) {
    switch (s.mode) {
        case ColliderMode::None:
        case ColliderMode::Pending:
            break;
        case ColliderMode::Trigger:
            if (s.body) {
                auto& t = s.body->triggers;
                t.erase(std::remove(t.begin(), t.end(), &s), t.end());
            }
            [[fallthrough]];
        case ColliderMode::Static:
        case ColliderMode::Character:
            removeOwnObject(s);
            s.object.reset();
            break;
        case ColliderMode::BodyPart: {
            auto& p = s.body->parts;
            p.erase(std::remove(p.begin(), p.end(), &s), p.end());
            markDirty(*s.body);
            break;
        }
    }
    removeLoose(s);
    s.mode = ColliderMode::None;
    s.body = nullptr;
    s.childIndex = -1;
}

void BulletWorld::addLoose(ColliderState& s) {
    if (s.looseIndex >= 0) return;
    s.looseIndex = int(loose_.size());
    loose_.push_back(&s);
}

void BulletWorld::removeLoose(ColliderState& s) {
    if (s.looseIndex < 0) return;
    loose_[size_t(s.looseIndex)] = loose_.back();
    loose_[size_t(s.looseIndex)]->looseIndex = s.looseIndex;
    loose_.pop_back();
    s.looseIndex = -1;
}

void BulletWorld::flush() {
    if (flushing_ || (pending_.empty() && dirtyBodies_.empty())) return;
    flushing_ = true;
    // Bodies first claim the colliders of their objects and children, so that those never pass through
    // the static world; then everything joins Bullet in the order it was enabled.
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i].body) build(*pending_[i].body);
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (ColliderState* s = pending_[i].collider) {
            s->queued = false;
            if (s->mode == ColliderMode::Pending && s->world == this) join(*s);
        } else if (pending_[i].body->dirty) {
            rebuild(*pending_[i].body);
        }
    }
    pending_.clear();
    for (size_t i = 0; i < dirtyBodies_.size(); ++i)
        if (dirtyBodies_[i]->dirty) rebuild(*dirtyBodies_[i]);
    dirtyBodies_.clear();
    flushing_ = false;
}

void BulletWorld::build(BodyState& b) {
    b.queued = false;
    Rigidbody& rb = *b.rb;
    if (!rb.running() || b.world != this) return;
    dynamics();
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(1, &b, shapes_.empty());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kKindBody);
        b.body->setUserPointer(&b);
    }
    if (b.index < 0) {
        b.index = int(bodies_.size());
        bodies_.push_back(&b);
    }
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    // Claim the colliders of the object and its children that have no nearer body.
    for (Collider* c : rb.object()->getComponentsInChildren<Collider>()) {
        if (!c->running() || !c->state_ || c->state_->world != this) continue;
        ColliderState& s = *c->state_;
        if (s.mode == ColliderMode::Character || owningBody(*c) != &b || s.body == &b) continue;
        leave(s);
        s.mode = ColliderMode::Pending;
        join(s);
    }
    markDirty(b);
}

void BulletWorld::rebuild(BodyState& b) {
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    if (!b.body || !rb.running() || b.world != this) return;
    SceneObject* self = rb.object();
    // Children taken away from the body (re-parented elsewhere) stop being part of it.
    for (size_t i = 0; i < b.parts.size();) {
        ColliderState* s = b.parts[i];
        SceneObject* o = s->collider->object();
        if (o == self || o->isChildOf(self)) {
            ++i;
            continue;
        }
        b.parts.erase(b.parts.begin() + long(i));
        s->mode = ColliderMode::None;
        s->body = nullptr;
        queue(*s);
    }
    b.comOffset = scale(self->lossyScale(), rb.centerOfMass);
    b.centerOfMass = rb.centerOfMass;
    const btTransform bodyPose = b.poseFromObject();
    btCollisionShape* shape = shapes_.empty();
    b.compound.reset();
    if (b.parts.size() == 1 && b.parts[0]->collider->object() == self &&
        b.parts[0]->collider->center == Vec3{} && b.comOffset == Vec3{}) {
        shape = b.parts[0]->shape;
        b.parts[0]->childIndex = 0;
    } else if (!b.parts.empty()) {
        b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8, int(b.parts.size()));
        const btTransform toBody = bodyPose.inverse();
        for (size_t i = 0; i < b.parts.size(); ++i) {
            b.compound->addChildShape(toBody * colliderPose(*b.parts[i]), b.parts[i]->shape);
            b.parts[i]->childIndex = int(i);
        }
        shape = b.compound.get();
    }
    if (b.inWorld) removeBody(b);
    b.body->setCollisionShape(shape);
    if (!b.parts.empty()) {
        b.body->setFriction(b.parts[0]->collider->friction);
        b.body->setRestitution(b.parts[0]->collider->bounciness);
    }
    b.body->setWorldTransform(bodyPose);
    b.body->setInterpolationWorldTransform(bodyPose);
    applyFields(b, true);
    addBody(b);
    moveTriggersOf(b);
}

void BulletWorld::updateChildPoses(BodyState& b) {
    if (!b.compound) {
        markDirty(b);
        return;
    }
    const btTransform toBody = b.poseFromObject().inverse();
    for (size_t i = 0; i < b.parts.size(); ++i)
        b.compound->updateChildTransform(int(i), toBody * colliderPose(*b.parts[i]), i + 1 == b.parts.size());
    if (b.inWorld) dynamics().updateSingleAabb(b.body.get());
}

void BulletWorld::addBody(BodyState& b) {
    if (b.kinematic)
        dynamics().addRigidBody(b.body.get(), kGroupKinematic, kMaskKinematic);
    else
        dynamics().addRigidBody(b.body.get(), kGroupDynamic, kMaskDynamic);
    if (!b.useGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void BulletWorld::removeBody(BodyState& b) {
    core_->world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void BulletWorld::applyFields(BodyState& b, bool force) {
    const Rigidbody& rb = *b.rb;
    const float mass = std::max(float(rb.mass), kMinMass);
    const int constraints = rb.constraints | (rb.freezeRotation ? kFreezeRotation : 0);
    if (!force && mass == b.mass && rb.isKinematic == b.kinematic && rb.drag == b.drag &&
        rb.angularDrag == b.angularDrag && rb.useGravity == b.useGravity && constraints == b.constraints &&
        rb.centerOfMass == b.centerOfMass)
        return;
    btRigidBody& body = *b.body;
    if (!force && rb.centerOfMass != b.centerOfMass) {
        markDirty(b);  // rebuilt at the next flush, which applies the rest
        return;
    }
    const bool kinematicChanged = rb.isKinematic != b.kinematic;
    const bool readd = b.inWorld && kinematicChanged;
    if (readd) removeBody(b);
    if (force || mass != b.mass || kinematicChanged) {
        if (rb.isKinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.parts.empty())
                inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
            else
                body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(mass, inertia);
            if (kinematicChanged) body.forceActivationState(ACTIVE_TAG);
        }
        body.updateInertiaTensor();
        if (kinematicChanged) {
            // Either way it starts from rest where its object stands.
            const btTransform t = b.poseFromObject();
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
        }
    }
    body.setDamping(dampingFor(rb.drag), dampingFor(rb.angularDrag));
    if (rb.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(toBt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setLinearFactor(btVector3(constraints & kFreezePositionX ? 0 : 1,
                                   constraints & kFreezePositionY ? 0 : 1,
                                   constraints & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(constraints & kFreezeRotationX ? 0 : 1,
                                    constraints & kFreezeRotationY ? 0 : 1,
                                    constraints & kFreezeRotationZ ? 0 : 1));
    b.mass = mass;
    b.kinematic = rb.isKinematic;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.useGravity = rb.useGravity;
    b.constraints = constraints;
    if (readd) addBody(b);
    if (!b.kinematic && b.inWorld) body.activate(true);
}

btRigidBody* BulletWorld::ready(Rigidbody& rb) {
    if (!rb.state_ || rb.state_->world != this) return nullptr;
    BodyState& b = *rb.state_;
    if (b.queued || b.dirty || !pending_.empty()) flush();
    if (!b.body || !b.inWorld) return nullptr;
    applyFields(b, false);
    if (b.dirty) flush();
    return b.body.get();
}

btRigidBody* BulletWorld::liveBody(const Rigidbody& rb) {
    BulletWorld* w = worldOf(rb);
    return w ? w->ready(const_cast<Rigidbody&>(rb)) : nullptr;
}

btRigidBody* BulletWorld::anyBody(Rigidbody& rb) {
    if (BulletWorld* w = worldOf(rb)) w->ready(rb);
    return rb.state_ ? rb.state_->body.get() : nullptr;
}

BulletWorld* BulletWorld::worldOf(const Rigidbody& rb) {
    return rb.state_ ? rb.state_->world : nullptr;
}
BulletWorld* BulletWorld::worldOf(const Collider& c) {
    return c.state_ ? c.state_->world : nullptr;
}
ColliderState* BulletWorld::stateOf(const Collider& c) {
    return c.state_.get();
}

// --- transforms --------------------------------------------------------------------------------------

void BulletWorld::teleport(BodyState& b) {
    btRigidBody& body = *b.body;
    const btTransform t = b.poseFromObject();
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    if (!b.kinematic) body.activate(true);
    if (b.inWorld) dynamics().updateSingleAabb(&body);
    moveTriggersOf(b);
}

void BulletWorld::moveOwnObject(ColliderState& s) {
    const btTransform t = colliderPose(s);
    s.lastPosition = toNr(t.getOrigin());
    s.lastRotation = s.collider->object()->rotation();
    if (!s.object) return;
    btVector3 wasLo(0, 0, 0), wasHi(0, 0, 0);
    if (const btBroadphaseProxy* p = s.object->getBroadphaseHandle()) {
        wasLo = p->m_aabbMin;
        wasHi = p->m_aabbMax;
    }
    s.object->setWorldTransform(t);
    if (auto* rb = btRigidBody::upcast(s.object.get())) rb->setInterpolationWorldTransform(t);
    if (s.mode == ColliderMode::Static && !s.moved) {
        // From now on it may move into triggers.
        s.moved = true;
        removeOwnObject(s);
        addOwnObject(s, kGroupMovedStatic, kMaskMovedStatic);
    } else {
        dynamics().updateSingleAabb(s.object.get());
    }
    if (s.mode == ColliderMode::Static) {
        // Bodies asleep on it or against it must notice that it went.
        btVector3 lo, hi;
        s.object->getCollisionShape()->getAabb(t, lo, hi);
        lo.setMin(wasLo);
        hi.setMax(wasHi);
        wakeBodiesIn(lo, hi);
    }
}

void BulletWorld::wakeBodiesIn(const btVector3& lo, const btVector3& hi) {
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
    if (!finite(t)) {
        reportNaN(b.reportedNaN, o, "body");
        teleport(b);
        return;
    }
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
                    if (s->body->rb->object() != &o && s->body->inWorld) updateChildPoses(*s->body);
                    break;
                default:
                    break;
            }
        }
    }
}

// --- stepping ----------------------------------------------------------------------------------------

void BulletWorld::step(float dt) {
    flush();
    if (!core_) return;
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->inWorld) applyFields(*bodies_[i], false);
    flush();
    followTransforms();
    touching_.clear();
    core_->world.stepSimulation(dt, 1, dt);

    std::sort(touching_.begin(), touching_.end());
    touching_.erase(std::unique(touching_.begin(), touching_.end(),
                                [](const TriggerPair& a, const TriggerPair& b) { return a.key == b.key; }),
                    touching_.end());
    // Both lists are sorted: one merge finds the pairs that came, stayed and went.
    auto was = inside_.begin(), is = touching_.begin();
    while (was != inside_.end() || is != touching_.end()) {
        if (is == touching_.end() || (was != inside_.end() && was->key < is->key)) {
            triggerEvents_.push_back({Phase::Exit, was->trigger, was->other});
            ++was;
        } else if (was == inside_.end() || is->key < was->key) {
            triggerEvents_.push_back({Phase::Enter, is->trigger, is->other});
            ++is;
        } else {
            triggerEvents_.push_back({Phase::Stay, is->trigger, is->other});
            ++was, ++is;
        }
    }
    inside_.swap(touching_);
}

void BulletWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    BulletWorld* w = static_cast<Dispatcher&>(dispatcher).owner;
    const bool ta = a->getUserIndex() == kKindTrigger, tb = b->getUserIndex() == kKindTrigger;
    if (ta || tb) {
        if (ta != tb) w->testTriggerPair(ta ? a : b, ta ? b : a);
        return;
    }
    if (!w->ignored_.empty() && w->ignoredObjects(a, b)) {
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void BulletWorld::testTriggerPair(const btCollisionObject* trigger, const btCollisionObject* other) {
    auto* t = static_cast<ColliderState*>(trigger->getUserPointer());
    // Never the body the trigger moves with, nor a collider of its own object.
    const int kind = other->getUserIndex();
    if (kind == kKindBody) {
        if (static_cast<BodyState*>(other->getUserPointer()) == t->body) return;
    } else if (kind == kKindStatic || kind == kKindCharacter) {
        if (static_cast<ColliderState*>(other->getUserPointer())->collider->object() == t->collider->object())
            return;
    } else {
        return;
    }
    const btCollisionShape* ts = trigger->getCollisionShape();
    const btTransform& tt = trigger->getWorldTransform();
    forEachCollider(other, [&](ColliderState* o, const btCollisionShape* shape, const btTransform& pose) {
        if (!ignored_.empty() && isIgnored(t->collider, o->collider)) return;
        if (shapesOverlap(ts, tt, shape, pose)) touching_.push_back({uint64_t(t->key) << 32 | o->key, t, o});
    });
}

void BulletWorld::contactStarted(btPersistentManifold* const& manifold) {
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (isOurKind(a->getUserIndex()) && isOurKind(b->getUserIndex())) {
        BulletWorld* w = a->getUserIndex() == kKindBody
                             ? static_cast<BodyState*>(a->getUserPointer())->world
                             : static_cast<ColliderState*>(a->getUserPointer())->world;
        if (w) w->recordContact(manifold);
    } else if (gPreviousContactStarted) {
        gPreviousContactStarted(manifold);
    }
}

void BulletWorld::recordContact(btPersistentManifold* manifold) {
    if (manifold->getNumContacts() <= 0) return;
    const btManifoldPoint& p = manifold->getContactPoint(manifold->getNumContacts() - 1);
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    ColliderState* sa = colliderAt(a, p.m_index0);
    ColliderState* sb = colliderAt(b, p.m_index1);
    if (!sa || !sb) return;
    const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
    contactEvents_.push_back(
        {sa, sb, toNr(point), toNr(p.m_normalWorldOnB), velocityOf(a, sa, point), velocityOf(b, sb, point)});
}

Vec3 BulletWorld::velocityOf(const btCollisionObject* o, const ColliderState* s,
                             const btVector3& point) const {
    if (const btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticObject())
        return toNr(rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition()));
    if (s->mode == ColliderMode::Character)
        return static_cast<const CharacterController*>(s->collider)->velocity();
    return {};
}

void BulletWorld::deliver(SceneObject* o, Phase phase, Collider* other) {
    // Index loop: a behaviour may add components to its object.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (!c->running()) continue;
        switch (phase) {
            case Phase::Enter:
                c->onTriggerEnter(other);
                break;
            case Phase::Stay:
                c->onTriggerStay(other);
                break;
            case Phase::Exit:
                c->onTriggerExit(other);
                break;
        }
    }
}

void BulletWorld::deliver(SceneObject* o, const Collision& collision) {
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (c->running()) c->onCollisionEnter(collision);
    }
}

void BulletWorld::dispatchEvents() {
    // Each side's behaviours hear it, and those of the body the side moves with, when that is another object.
    auto bodyObject = [](const ColliderState* s, const SceneObject* self) -> SceneObject* {
        if (!s->body || !s->body->rb) return nullptr;
        SceneObject* o = s->body->rb->object();
        return o == self ? nullptr : o;
    };
    for (size_t i = 0; i < triggerEvents_.size(); ++i) {
        const TriggerEvent e = triggerEvents_[i];
        Collider* t = e.trigger->collider;
        Collider* o = e.other->collider;
        deliver(t->object(), e.phase, o);
        if (SceneObject* ob = bodyObject(e.trigger, t->object())) deliver(ob, e.phase, o);
        deliver(o->object(), e.phase, t);
        if (SceneObject* ob = bodyObject(e.other, o->object())) deliver(ob, e.phase, t);
    }
    triggerEvents_.clear();
    for (size_t i = 0; i < contactEvents_.size(); ++i) {
        const ContactEvent e = contactEvents_[i];
        Collider* ca = e.a->collider;
        Collider* cb = e.b->collider;
        const Collision toA{cb->object(), cb, e.point, e.normalOnB, e.velocityB - e.velocityA};
        const Collision toB{ca->object(), ca, e.point, -e.normalOnB, e.velocityA - e.velocityB};
        deliver(ca->object(), toA);
        if (SceneObject* ob = bodyObject(e.a, ca->object())) deliver(ob, toA);
        deliver(cb->object(), toB);
        if (SceneObject* ob = bodyObject(e.b, cb->object())) deliver(ob, toB);
    }
    contactEvents_.clear();
}

// --- ignoring ----------------------------------------------------------------------------------------

void BulletWorld::setIgnored(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    if (b < a) std::swap(a, b);
    auto it = std::find(ignored_.begin(), ignored_.end(), std::pair<const Collider*, const Collider*>(a, b));
    if (ignore && it == ignored_.end()) ignored_.emplace_back(a, b);
    if (!ignore && it != ignored_.end()) ignored_.erase(it);
}

bool BulletWorld::isIgnored(const Collider* a, const Collider* b) const {
    if (b < a) std::swap(a, b);
    return std::find(ignored_.begin(), ignored_.end(), std::pair<const Collider*, const Collider*>(a, b)) !=
           ignored_.end();
}

const btCollisionObject* BulletWorld::collisionObjectOf(const ColliderState& s) const {
    if (s.mode == ColliderMode::BodyPart) return s.body->body.get();
    return s.object.get();
}

bool BulletWorld::ignoredObjects(const btCollisionObject* a, const btCollisionObject* b) const {
    for (const auto& [ca, cb] : ignored_) {
        if (!ca->state_ || !cb->state_) continue;
        const btCollisionObject* oa = collisionObjectOf(*ca->state_);
        const btCollisionObject* ob = collisionObjectOf(*cb->state_);
        if ((oa == a && ob == b) || (oa == b && ob == a)) return true;
    }
    return false;
}

void BulletWorld::setGravity(Vec3 g) {
    gravity_ = g;
    if (!core_) return;
    core_->world.setGravity(toBt(g));
    for (BodyState* b : bodies_) {
        if (b->useGravity && b->body) b->body->setGravity(toBt(g));
        if (b->inWorld && !b->kinematic) b->body->activate(true);
    }
}

// --- queries -----------------------------------------------------------------------------------------

namespace {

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
    if (!origin.finite() || !direction.finite() || len < 1e-9f || !(maxDistance > 0)) return false;
    flush();
    if (!core_) return false;
    const float reach = std::min(maxDistance, kLongestRay);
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
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->sequence() < b->sequence(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

int BulletWorld::moveCharacter(CharacterController& cc, Vec3 displacement) {
    return CharacterMotor(*this).move(cc, displacement);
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

}  // namespace physics
}  // namespace nr
