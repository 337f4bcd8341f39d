#pragma once
// A character controller: an upright capsule moved by displacements, stopped and deflected by solid
// colliders (it slides along walls, climbs steps up to stepOffset and slopes up to slopeLimit), never
// pushed by the simulation. Triggers detect it; dynamic bodies bump into it. Writing the position of its
// object teleports it.

#include "platform/physics/Collider.h"

namespace nr {

/// Bits returned by CharacterController::move: where the capsule touched something during the move.
enum CollisionFlags : int {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

class CharacterController final : public Collider {
  public:
    PositiveFloat radius = 0.5f;
    /// End to end, caps included.
    PositiveFloat height = 2.0f;
    /// Highest step climbed without jumping, in metres.
    float stepOffset = 0.3f;
    /// Steepest slope walked up, in degrees.
    float slopeLimit = 45;
    /// Gap kept between the capsule and what it touches.
    float skinWidth = 0.08f;
    /// Moves shorter than this are skipped.
    float minMoveDistance = 0.001f;

    /// Moves by `displacement` (world space, metres) with collision and sliding; returns CollisionFlags.
    int move(Vec3 displacement);
    /// Moves at `speed` (metres per second, horizontal) for this frame, falling under gravity; true
    /// when grounded afterwards.
    bool simpleMove(Vec3 speed);
    /// Whether the capsule stood on walkable ground at the end of the last move.
    bool isGrounded() const { return grounded_; }
    /// The CollisionFlags of the last move.
    int collisionFlags() const { return flags_; }
    /// The speed of the last move (its displacement over the frame time), metres per second.
    Vec3 velocity() const { return velocity_; }

    Shape shape(Vec3 scale) const override;

  private:
    friend class physics::BulletWorld;
    friend class physics::CharacterMotor;
    bool grounded_ = false;
    int flags_ = kCollidedNone;
    Vec3 velocity_;
    float fallSpeed_ = 0;  // simpleMove's own fall
};

}  // namespace nr
