#pragma once
// How the movement kits move an object that may carry a rigid body: a dynamic body is given velocities
// (so it still collides), a kinematic body or a plain object is moved by its transform.

#include "platform/scene/SceneObject.h"

namespace nr::kit {

/// Moves `o` for one step of `dt` seconds at `velocity`, turning it from `from` to `to`.
void drive(SceneObject* o, Vec3 velocity, Quat from, Quat to, float dt);
/// Gives a freshly placed object (a projectile) its starting velocity; false when it has no dynamic body.
bool launch(SceneObject* o, Vec3 velocity);
/// The velocity of the object's dynamic body, or nothing when it has none.
bool bodyVelocity(const SceneObject* o, Vec3& out);

}  // namespace nr::kit
