/*
 * Sizes a character's upright capsule and sends its moves to the physics world; without a world,
 * nothing moves. simpleMove() goes through move(), and reads grounded_ before it to end an earlier
 * fall and after it for the result.
 */
#include "platform/physics/CharacterController.h"

#include "platform/Engine.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

Collider::Shape CharacterController::shape(Vec3 scale) const {
    Shape s;
    s.kind = Shape::Capsule;
    s.axis = 1;
    s.radius = radius * std::max(scale.x, scale.z);
    s.height = std::max(height * scale.y, 2 * s.radius);
    return s;
}

int CharacterController::move(Vec3 displacement) {
    auto* w = physics::BulletWorld::worldOf(*this);
    return w ? w->moveCharacter(*this, displacement) : kCollidedNone;
}

bool CharacterController::simpleMove(Vec3 speed) {
    auto* w = physics::BulletWorld::worldOf(*this);
    if (!w) return false;
    const float dt = gameTime().deltaTime();
    if (grounded_) fallSpeed_ = 0;
    // Gravity is added even on the ground, so the move still presses down: from rest, -9.81 over
    // 0.02 s gives a fall speed of about -0.196.
    fallSpeed_ += w->gravity().y * dt;
    // speed.y is ignored; height changes come from the fall speed.
    move(Vec3{speed.x * dt, fallSpeed_ * dt, speed.z * dt});
    return grounded_;
}

NR_REGISTER(CharacterController, c) {
    c.base<Collider>();
    c.field("radius", &CharacterController::radius);
    c.field("height", &CharacterController::height);
    c.field("stepOffset", &CharacterController::stepOffset);
    c.field("slopeLimit", &CharacterController::slopeLimit);
    c.field("skinWidth", &CharacterController::skinWidth);
    c.field("minMoveDistance", &CharacterController::minMoveDistance);
}

}  // namespace nr
