#pragma once
// What the world's source files share (internal to BulletWorld): the Bullet objects of one world, the
// link that hears an object's teleports, and which groups pair in the broadphase.

#include "platform/physics/bullet/BulletAccess.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/scene/SceneObject.h"

#include <btBulletDynamicsCommon.h>

namespace nr::physics {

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

/// The dispatcher knows its world, for the near callback.
struct WorldDispatcher final : btCollisionDispatcher {
    WorldDispatcher(btCollisionConfiguration* config, BulletWorld* w)
        : btCollisionDispatcher(config), owner(w) {}
    BulletWorld* owner;
};

inline btDefaultCollisionConstructionInfo worldConstructionInfo(int manifolds) {
    btDefaultCollisionConstructionInfo info;
    // Bullet writes through the whole of both pools when it makes them (about 1.1 KB of memory a
    // manifold), so they are sized for what the world will hold; past that it takes from the heap.
    info.m_defaultMaxPersistentManifoldPoolSize = manifolds;
    info.m_defaultMaxCollisionAlgorithmPoolSize = manifolds;
    return info;
}

// Bullet's solver grows some of its scratch arrays one element at a time, so a pile that keeps growing
// allocates on most steps; this one doubles them whenever they grew.
struct WorldSolver final : btSequentialImpulseConstraintSolver {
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

struct BulletWorld::Core {
    Core(BulletWorld* owner, int manifolds)
        : config(worldConstructionInfo(manifolds)),
          dispatcher(&config, owner),
          world(&dispatcher, &broadphase, &solver, &config) {}
    btDefaultCollisionConfiguration config;
    WorldDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    WorldSolver solver;
    btDiscreteDynamicsWorld world;
};

/// Puts a body at `t` at rest: no velocity, no forces, and no motion left to interpolate.
inline void restAt(btRigidBody& body, const btTransform& t) {
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
}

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

}  // namespace nr::physics
