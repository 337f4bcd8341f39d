/*
 * Moves a wandering enemy, one decision and many small steps at a time. update counts down to
 * decide, which draws a target point, a duration and a state; it then checks the ground, turns,
 * picks the pose and moves. Fall speed is carried from frame to frame and grows only while off the
 * ground.
 */
#include "combat/Enemy.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/anim/Animation.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

#include <cmath>

namespace nr {

namespace {

/// Component-wise blend of two rotations (the shorter way round), normalised.
Quat blend(Quat a, Quat b, float t) {
    t = clamp01(t);
    // A quaternion and its negative are the same rotation; flipping b when the dot product is
    // negative makes the blend take the shorter way.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{lerpf(a.x, b.x, t), lerpf(a.y, b.y, t), lerpf(a.z, b.z, t), lerpf(a.w, b.w, t)}.normalized();
}

}  // namespace

void Enemy::start() {
    if (!Myself) Myself = object();
    characterController = object()->getComponent<CharacterController>();
    if (Animation* a = poses()) a->playQueued(IdlePose);
}

Animation* Enemy::poses() {
    Animation* a = alive(Myself) ? Myself->getComponent<Animation>() : nullptr;
    if (!a && !warnedPoses_) logError("{}: Myself has no Animation to play its poses", describe(*this));
    warnedPoses_ = warnedPoses_ || !a;
    return a;
}

void Enemy::decide() {
    Engine& e = engine();
    const int x = e.randomRange(kTargetMin, kTargetMax);
    const int z = e.randomRange(kTargetMin, kTargetMax);
    targetPosition = {float(x), 0, float(z)};
    timethink = e.randomRange(kThinkMin, kThinkMax);
    // The draw gives 0 or 1, the upper end being excluded: 0 runs, 1 stands.
    state_ = e.randomRange(0, 2) == 0 ? kRunning : kStanding;
}

void Enemy::update() {
    // timethink is 0 by default, so the first update already decides.
    if (timethink <= 0)
        decide();
    else
        --timethink;
    isGrounded = GroundChecking();

    const float dt = gameTime().deltaTime();
    SceneObject* o = object();
    const Vec3 here = o->position();
    // Levelled with the enemy's own height, so the direction has no vertical part and the enemy
    // does not tilt.
    targetPosition.y = here.y;
    const Vec3 toTarget = targetPosition - here;
    // Standing on the target point there is no direction to face or to run in.
    const Vec3 dir = toTarget.sqrLength() > 1e-8f ? toTarget.normalized() : Vec3{};
    // A frame of 0.02 s blends 0.1 of the way to the target rotation; blend clamps the share at 1
    // for long frames.
    if (dir.sqrLength() > 0) o->setRotation(blend(o->rotation(), Quat::lookRotation(dir), dt * kTurnRate));

    Animation* anim = alive(Myself) ? Myself->getComponent<Animation>() : nullptr;
    if (state_ == kRunning) {
        if (anim) anim->crossFade(RunPose, kPoseFade);
        // With Slip 10, a 0.02 s frame takes the direction 0.2 of the way to dir, so a change of
        // course is gradual; standing clears it at once.
        moveDirection_ = lerp(moveDirection_, dir, clamp01(dt * Slip));
    } else {
        if (anim) anim->crossFade(IdlePose, kPoseFade);
        moveDirection_ = {};
    }

    if (characterController && !characterController->destroyed()) {
        characterController->move(Vec3{moveDirection_.x, fallvelocity, moveDirection_.z} * Speed * dt);
    } else if (!warnedController_) {
        logError("{}: no CharacterController to move with", describe(*this));
        warnedController_ = true;
    }
    // Added after the move, so it counts from the next frame. With the defaults, 0.02 s in the air
    // adds -1.8, which Speed 3 turns into a drop of 0.108 in the next frame of that length.
    if (!isGrounded) fallvelocity += GravityMult * kFall * dt;
}

bool Enemy::GroundChecking() {
    Collider* collider = object()->getComponent<Collider>();
    // Without a collider the answer is no, whatever the controller says.
    if (!collider) return false;
    if (characterController && characterController->isGrounded()) return true;
    return Physics::raycast(collider->bounds().center, Vec3{0, -1, 0}, DistanceToGround + 0.1f);
}

}  // namespace nr

using nr::Enemy;

NR_REGISTER(Enemy, c) {
    c.field("GravityMult", &Enemy::GravityMult);
    c.field("Slip", &Enemy::Slip);
    c.field("Myself", &Enemy::Myself);
    c.field("Speed", &Enemy::Speed);
    c.field("targetPosition", &Enemy::targetPosition);
    c.field("timethink", &Enemy::timethink);
    c.field("RunPose", &Enemy::RunPose);
    c.field("IdlePose", &Enemy::IdlePose);
    c.field("DistanceToGround", &Enemy::DistanceToGround);
}
