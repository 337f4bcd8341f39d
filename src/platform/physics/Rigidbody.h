#pragma once
// A rigid body: the object and its children move under forces, gravity and contacts, with the solid
// colliders of the object and its children as its shape. Writing the position or rotation of the object
// teleports a dynamic body and clears its velocity. A kinematic body is moved only by writes to its
// object's transform: it travels there during the next step, pushing dynamic bodies aside, unless it
// jumped more than 2 m (or turned more than a radian), which puts it there at rest.
//
// The fields may be changed at any time; the change applies before the next physics step (or at once
// when an operation of the body is called). A body switched on starts at rest where its object stands.
// Non-finite vectors given to the operations are refused (and reported once).

#include "platform/physics/PhysicsFieldTypes.h"
#include "platform/scene/Component.h"

#include <memory>

namespace nr {

namespace physics {
class BulletWorld;
struct BodyState;
}  // namespace physics

/// How addForce and addTorque apply their vector.
enum class ForceMode {
    Force,          // newtons, spread over the next physics step (mass matters)
    Acceleration,   // metres per second squared over the next step (mass ignored)
    Impulse,        // newton-seconds, at once (mass matters)
    VelocityChange  // metres per second, at once (mass ignored)
};

/// Bits of Rigidbody::constraints.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody final : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;

    /// Kilograms (a scene file may not give a negative mass; 0 is taken as a very light body).
    NonNegativeFloat mass = 1.0f;
    /// Linear and angular drag: the velocity decays by e^-drag per second.
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Kinematic: the body stops where it is and moves only with its transform.
    bool isKinematic = false;
    /// No rotation from contacts or torques (the same as constraints |= kFreezeRotation).
    bool freezeRotation = false;
    /// RigidbodyConstraints bits: world axes along or about which the body does not move.
    int constraints = kFreezeNone;
    /// Centre of mass in the object's local space (the object's origin by default).
    Vec3 centerOfMass;

    /// Linear velocity in metres per second (world space).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Angular velocity in radians per second (world space).
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Velocity of the body at a world point (spin included).
    Vec3 pointVelocity(Vec3 worldPoint) const;
    /// The body's world centre of mass.
    Vec3 worldCenterOfMass() const;

    /// Pushes the body at its centre of mass.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// addForce with the vector in the object's local space.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Pushes the body at a world point (it spins as well).
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// Turns the body about a world axis (torque in newton-metres for ForceMode::Force).
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// The push of a blast at `centre`: away from it, falling off linearly from full strength at the
    /// centre to zero at `radius` (measured to the nearest point of the body's bounds; radius 0: no fall
    /// off), nothing beyond. The direction is taken from a centre `upwardsModifier` metres lower, which
    /// lifts bodies as they are thrown.
    void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    /// Asleep: at rest and skipped by the simulation until something touches or pushes it.
    bool isSleeping() const;
    void wakeUp();
    void sleep();

    /// The body joins the physics world while it runs (taking its colliders along) and leaves it when it
    /// stops (its colliders become static).
    void onEnable() override;
    void onDisable() override;

  private:
    friend class physics::BulletWorld;
    bool acceptable(Vec3 v, const char* what) const;
    std::unique_ptr<physics::BodyState> state_;
    mutable bool reportedInput_ = false;
};

}  // namespace nr
