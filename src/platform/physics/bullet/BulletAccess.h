#pragma once
// Engine-side access to the Bullet objects behind the physics components, for what is built on Bullet
// beside the world (the ray-cast vehicle). Game code never includes this header.

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace nr {
class Scene;
class Rigidbody;
class Collider;
}  // namespace nr

namespace nr::physics {

/// Collision filter groups of the world's objects.
enum FilterGroup : int {
    kGroupDynamic = 1,      // dynamic bodies (Bullet's default group)
    kGroupStatic = 2,       // static colliders
    kGroupKinematic = 4,    // kinematic bodies
    kGroupMovedStatic = 8,  // static colliders that have been moved by their transform
    kGroupTrigger = 16,     // triggers without a body
    kGroupCharacter = 32,   // character controllers
    kGroupBodyTrigger = 64  // triggers moving with a body
};
/// Every solid group: a ray callback with this mask never stops at a trigger.
constexpr int kSolidGroups =
    kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupMovedStatic | kGroupCharacter;

/// The Bullet world of a scene (created on first use); null when the scene runs another physics world.
btDiscreteDynamicsWorld* dynamicsWorld(Scene& scene);
/// The Bullet body of a Rigidbody, built if it is enabled but not yet in the world; the pointer stays the
/// same for the component's whole life. Null while the component has never been enabled.
btRigidBody* rigidBody(Rigidbody& body);
/// The Rigidbody or Collider behind a Bullet collision object of our world (null for others).
Rigidbody* rigidbodyOf(const btCollisionObject* object);
Collider* colliderOf(const btCollisionObject* object, int childIndex = -1);
/// True for a trigger's collision object.
bool isTrigger(const btCollisionObject* object);

}  // namespace nr::physics
