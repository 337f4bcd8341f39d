#pragma once
// What the physics world keeps for one collider (internal to the physics module).

#include "platform/math/Math.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <cstdint>
#include <memory>

namespace nr {
class Collider;
}

namespace nr::physics {

class BulletWorld;
struct BodyState;

/// userIndex of the world's collision objects; userPointer is the ColliderState or BodyState.
enum ObjectKind : int { kKindBody = 0x6e720001, kKindStatic, kKindTrigger, kKindCharacter };

inline bool isOurKind(int k) {
    return k >= kKindBody && k <= kKindCharacter;
}

enum class ColliderMode : uint8_t {
    None,      // not in a world
    Pending,   // enabled; joins the world at the next flush
    Trigger,   // own collision object, reports overlaps
    Static,    // own static body, follows its transform
    BodyPart,  // part of a Rigidbody's shape
    Character  // a character controller's capsule
};

struct ColliderState {
    explicit ColliderState(Collider* c) : collider(c) {}

    Collider* collider;
    BulletWorld* world = nullptr;  // the world it is pending or registered in
    ColliderMode mode = ColliderMode::None;
    std::unique_ptr<btCollisionObject> object;  // own object (trigger, static body, character)
    btCollisionShape* shape = nullptr;          // from the world's shape cache
    BodyState* body = nullptr;                  // the body it is part of, or that a trigger moves with
    int childIndex = -1;                        // in the body's compound shape
    uint32_t key = 0;                           // the component's sequence: stable event order
    int looseIndex = -1;                        // in the world's list of colliders that follow their object
    Vec3 lastPosition;                          // the pose last given to Bullet
    Quat lastRotation;
    bool queued = false;  // in the world's pending list
    bool moved = false;   // a static collider that moved after it joined
    bool reportedShape = false;
    bool reportedNaN = false;
};

}  // namespace nr::physics
