#pragma once
// What the physics world keeps for one Rigidbody (internal to the physics module). It is the body's
// motion state: Bullet reads the pose of kinematic bodies from the object and writes the pose of dynamic
// ones to it.

#include "platform/math/Math.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btMotionState.h>

#include <memory>
#include <vector>

namespace nr {
class Rigidbody;
}

namespace nr::physics {

class BulletWorld;
struct ColliderState;

struct BodyState final : btMotionState {
    explicit BodyState(Rigidbody* r) : rb(r) {}
    ~BodyState() override;

    void getWorldTransform(btTransform& t) const override;
    void setWorldTransform(const btTransform& t) override;

    /// The body's pose from its object: the object's rotation at its centre of mass.
    btTransform poseFromObject() const;

    Rigidbody* rb;
    BulletWorld* world = nullptr;  // the world it is pending or registered in
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> parts;     // solid colliders; parts[i] is child i of the compound
    std::vector<ColliderState*> triggers;  // triggers on the object or its children, moving with it
    Vec3 comOffset;                        // centre of mass from the object's origin, object space, scaled
    int index = -1;                        // in the world's list of bodies
    bool queued = false;                   // in the world's pending list
    bool dirty = false;                    // shape to rebuild at the next flush
    bool inWorld = false;
    bool reportedNaN = false;

    // The field values last applied to Bullet.
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, kinematic = false;
    int constraints = -1;
    Vec3 centerOfMass;
};

}  // namespace nr::physics
