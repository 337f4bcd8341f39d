#pragma once
// The physics world of one scene, on Bullet (internal to the physics module: game code reaches it
// through the components and Physics).
//
// Components join lazily: enabling a collider or a body queues it, and the queue is flushed before the
// next step, query or body operation, so a Rigidbody added at run time gathers the colliders of its
// object and children in one go. Each step then runs, in this order: the changed fields of every body
// are applied; colliders that follow their transform (on objects not marked static) are moved if their
// object moved; Bullet steps once; the trigger overlaps found by the step are compared with the last
// step's, which yields the enter, stay and leave events. dispatchEvents() delivers them, then the
// collision enters the step recorded.
//
// Triggers never get contact points: their broadphase pairs go through an exact overlap test in the
// dispatcher's near callback, and the overlapping pairs of a step are kept as one sorted list, so a
// trigger costs a test per nearby collider and a merge per step.
//
// Its sources by concern: BulletWorld.cpp creates and tears down the Bullet objects; BulletWorldBodies
// builds bodies and colliders from the components; BulletWorldSync keeps poses in step both ways;
// BulletWorldStep steps and finds the trigger and contact events; BulletWorldQueries answers ray casts and
// sphere overlaps. BulletWorldCore.h holds what they share.

#include "platform/math/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/bullet/BodyState.h"
#include "platform/physics/bullet/ColliderState.h"
#include "platform/physics/bullet/ShapeCache.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nr {
class CharacterController;
class Collider;
class Rigidbody;
class Scene;
class SceneObject;
struct RaycastHit;
}  // namespace nr

namespace nr::physics {

class CharacterMotor;

class BulletWorld final : public PhysicsWorld {
  public:
    explicit BulletWorld(Scene& scene);
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void step(float dt) override;
    void dispatchEvents() override;
    void forget(const Gone& gone) override;

    /// The world of the object's scene; null when that scene runs another kind of world.
    static BulletWorld* of(const SceneObject* o);
    /// The world of the engine's active scene, or null.
    static BulletWorld* active();

    // --- components --------------------------------------------------------------------------------
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderDestroyed(Collider& c);
    /// Rebuilds a collider whose fields changed at run time.
    void colliderRefresh(Collider& c);
    void bodyEnabled(Rigidbody& rb);
    void bodyDisabled(Rigidbody& rb);
    /// Joins everything queued since the last flush and rebuilds changed body shapes.
    void flush();
    /// The Bullet body of `rb` with its fields applied, or null when it is not in this world.
    btRigidBody* ready(Rigidbody& rb);
    /// ready() in the body's own world; null when it is in none.
    static btRigidBody* liveBody(const Rigidbody& rb);
    /// The Bullet body of `rb` whether or not it is in a world (null before its first enable).
    static btRigidBody* anyBody(Rigidbody& rb);
    /// The world a component is registered in (or pending in), or null.
    static BulletWorld* worldOf(const Rigidbody& rb);
    static BulletWorld* worldOf(const Collider& c);
    /// The state of a collider (null before its first enable).
    static ColliderState* stateOf(const Collider& c);
    /// Moves a character controller (see CharacterController::move).
    int moveCharacter(CharacterController& cc, Vec3 displacement);

    // --- queries -----------------------------------------------------------------------------------
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, int layerMask,
                 bool includeTriggers);
    void overlapSphere(Vec3 centre, float radius, int layerMask, bool includeTriggers,
                       std::vector<Collider*>& out);
    void setIgnored(Collider* a, Collider* b, bool ignore);
    bool isIgnored(const Collider* a, const Collider* b) const;
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    /// Contacts the world keeps room for before it falls back on the heap; only before its first use. A
    /// game scene needs a few hundred; a pile of a thousand boxes holds over four thousand.
    void reserveContacts(int manifolds);

    /// The Bullet world, created on first use.
    btDiscreteDynamicsWorld& dynamics();
    Scene& scene() const { return scene_; }
    /// Bodies and colliders in the world (for tests and benchmarks).
    size_t bodyCount() const { return bodies_.size(); }
    size_t triggerPairCount() const { return inside_.size(); }

    // --- for the motion states ---------------------------------------------------------------------
    /// A dynamic body's new pose from the step.
    void bodyMoved(BodyState& b, const btTransform& t);
    /// Moves the triggers that move with a body to their objects' poses.
    void moveTriggersOf(BodyState& b);

  private:
    friend class CharacterMotor;
    struct Core;
    struct ObjectLink;
    struct TriggerPair {
        uint64_t key;  // trigger's key << 32 | other's key
        ColliderState* trigger;
        ColliderState* other;
        bool operator<(const TriggerPair& o) const { return key < o.key; }
    };
    enum class Phase : uint8_t { Enter, Stay, Exit };
    struct TriggerEvent {
        Phase phase;
        ColliderState* trigger;
        ColliderState* other;
    };
    struct ContactEvent {
        ColliderState* a;
        ColliderState* b;
        Vec3 point;
        Vec3 normalOnB;  // from b towards a
        Vec3 velocityA;
        Vec3 velocityB;
    };

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    static void contactStarted(btPersistentManifold* const& manifold);
    /// Puts contactStarted in Bullet's one contact hook (once for the process).
    static void hookContacts();
    void testTriggerPair(const btCollisionObject* trigger, const btCollisionObject* other);
    void recordContact(btPersistentManifold* manifold);
    bool ignoredObjects(const btCollisionObject* a, const btCollisionObject* b) const;

    void queue(ColliderState& s);
    void queue(BodyState& b);
    void join(ColliderState& s);
    void leave(ColliderState& s);
    void build(BodyState& b);
    void rebuild(BodyState& b);
    void updateChildPoses(BodyState& b);
    void markDirty(BodyState& b);
    void addBody(BodyState& b);
    void removeBody(BodyState& b);
    void applyFields(BodyState& b, bool force);
    void teleport(BodyState& b);
    void addOwnObject(ColliderState& s, int group, int mask);
    void removeOwnObject(ColliderState& s);
    void moveOwnObject(ColliderState& s);
    void wakeBodiesIn(const btVector3& lo, const btVector3& hi);
    btTransform colliderPose(const ColliderState& s) const;
    btCollisionShape* shapeFor(ColliderState& s);
    BodyState* owningBody(const Collider& c) const;
    const btCollisionObject* collisionObjectOf(const ColliderState& s) const;
    Vec3 velocityOf(const btCollisionObject* o, const ColliderState* s, const btVector3& point) const;
    void addLoose(ColliderState& s);
    void removeLoose(ColliderState& s);
    void followTransforms();
    void objectWritten(SceneObject& o);
    void link(SceneObject* o);
    void unlink(SceneObject* o);
    void deliver(SceneObject* o, Phase phase, Collider* other);
    void deliver(SceneObject* o, const Collision& c);
    void reportNaN(bool& reported, const SceneObject* o, const char* what);

    Scene& scene_;
    std::unique_ptr<Core> core_;
    ShapeCache shapes_;
    Vec3 gravity_{0, -9.81f, 0};
    int contactRoom_ = 1024;
    struct Pending {
        ColliderState* collider;
        BodyState* body;
    };
    std::vector<Pending> pending_;  // in the order they were enabled
    std::vector<BodyState*> dirtyBodies_;
    std::vector<BodyState*> bodies_;     // every body in the world
    std::vector<ColliderState*> loose_;  // own-object colliders on objects that may move
    std::vector<TriggerPair> inside_;    // sorted: the overlaps of the last step
    std::vector<TriggerPair> touching_;  // the overlaps found by the running step
    std::vector<TriggerEvent> triggerEvents_;
    std::vector<ContactEvent> contactEvents_;
    std::vector<std::pair<const Collider*, const Collider*>> ignored_;
    std::vector<const btCollisionObject*> candidates_;  // scratch list of queries
    std::unordered_map<SceneObject*, std::unique_ptr<ObjectLink>> links_;
    bool flushing_ = false;
};

}  // namespace nr::physics
