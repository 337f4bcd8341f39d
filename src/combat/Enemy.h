#pragma once
// A wandering ground enemy: every 100 to 499 frames it picks a point of the city (x and z from -200 to
// 199) and whether to run there or stand; either way it keeps turning to face that point. It moves
// through its character controller and falls when off the ground, ever faster: only gravity changes the
// fall speed, which it keeps after landing. Its run and idle poses are clips of the Animation on
// `Myself`.

#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

#include <string>

namespace nr {

class CharacterController;
class Animation;

class Enemy : public Behaviour {
  public:
    float GravityMult = 1;
    /// How fast the move direction turns towards the target (blend rate per second).
    float Slip = 10;
    /// The object whose Animation plays the poses; unset: this object.
    SceneObject* Myself = nullptr;
    /// Applied to the whole move, fall speed included.
    float Speed = 3;
    Vec3 targetPosition;
    /// Frames left until the next decision.
    int timethink = 0;
    std::string RunPose = "Run";
    std::string IdlePose = "Idle";
    float DistanceToGround = 0.1f;

    enum State { kRunning = 0, kStanding = 1 };
    /// The fall acceleration before GravityMult, metres per second squared.
    static constexpr float kFall = -90;
    /// The range of the target points and of a decision's length in frames (upper ends excluded).
    static constexpr int kTargetMin = -200, kTargetMax = 200;
    static constexpr int kThinkMin = 100, kThinkMax = 500;
    static constexpr float kTurnRate = 5;
    static constexpr float kPoseFade = 0.3f;

    void start() override;
    void update() override;
    /// On the ground: the controller says so, or a short ray down from the collider's centre hits.
    bool GroundChecking();

    int state() const { return state_; }
    float fallVelocity() const { return fallvelocity; }
    Vec3 moveDirection() const { return moveDirection_; }
    bool grounded() const { return isGrounded; }

  private:
    void decide();
    Animation* poses();

    float fallvelocity = 0;
    Vec3 moveDirection_;
    int state_ = kRunning;
    Weak<CharacterController> characterController;  // its own, but it may be destroyed alone
    bool isGrounded = false;
    bool warnedController_ = false;
    bool warnedPoses_ = false;
};

}  // namespace nr
