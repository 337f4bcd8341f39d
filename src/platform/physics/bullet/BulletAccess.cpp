/*
 * Leads from engine components to the Bullet objects behind them and back again, by way of
 * BulletWorld and the user data kept on each collision object.
 */
#include "platform/physics/bullet/BulletAccess.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/physics/bullet/ShapeWalk.h"
#include "platform/scene/Scene.h"

namespace nr::physics {

btDiscreteDynamicsWorld* dynamicsWorld(Scene& scene) {
    auto* w = dynamic_cast<BulletWorld*>(scene.physics());
    return w ? &w->dynamics() : nullptr;
}

btRigidBody* rigidBody(Rigidbody& body) {
    return BulletWorld::anyBody(body);
}

Rigidbody* rigidbodyOf(const btCollisionObject* object) {
    BodyState* b = bodyAt(object);
    return b ? b->rb : nullptr;
}

Collider* colliderOf(const btCollisionObject* object, int childIndex) {
    ColliderState* s = colliderAt(object, childIndex);
    return s ? s->collider : nullptr;
}

bool isTrigger(const btCollisionObject* object) {
    // BulletWorld::addOwnObject() sets this kind before the object enters the world; a null object
    // counts as no trigger.
    return object && object->getUserIndex() == kKindTrigger;
}

}  // namespace nr::physics
