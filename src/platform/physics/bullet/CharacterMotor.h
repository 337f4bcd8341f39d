#pragma once
// The collide-and-slide of a character controller (internal to the physics module): a kinematic capsule
// swept through the world in three passes, up by the step offset, along the ground sliding on what it
// meets, and down again onto the ground, after first getting out of anything it was put into.

#include "platform/math/Math.h"

#include <LinearMath/btVector3.h>

class btConvexShape;
class btCollisionObject;

namespace nr {
class CharacterController;
class Collider;
}  // namespace nr

namespace nr::physics {

class BulletWorld;

class CharacterMotor {
  public:
    explicit CharacterMotor(BulletWorld& world) : world_(world) {}

    /// Moves the controller by `displacement`; returns its CollisionFlags.
    int move(CharacterController& cc, Vec3 displacement);
    /// Its object was placed elsewhere: it starts again from rest.
    static void teleported(CharacterController& cc);

  private:
    struct Hit {
        bool hit = false;
        float distance = 0;
        btVector3 normal{0, 1, 0};
        btVector3 point{0, 0, 0};
    };
    /// Sweeps the capsule from `from` along unit `dir` for `length` plus a probe of two skin widths.
    Hit sweep(const btVector3& from, const btVector3& dir, float length) const;
    /// Moves along `motion`, sliding along what it meets; adds to flags_.
    void slide(btVector3& pos, btVector3 motion);
    /// Whether the surface under a contact point is walkable (a step's edge touched by the rounded bottom
    /// is, though the contact's own normal is steep).
    bool walkableUnder(const btVector3& point, const btVector3& centre) const;
    /// Pushes the capsule out of the solids it overlaps.
    btVector3 depenetrate(btVector3 pos);
    bool ignores(const btCollisionObject* o) const;

    BulletWorld& world_;
    const btConvexShape* shape_ = nullptr;
    const btCollisionObject* self_ = nullptr;
    const Collider* collider_ = nullptr;
    float skin_ = 0;
    float cosSlope_ = 0;
    int flags_ = 0;
};

}  // namespace nr::physics
