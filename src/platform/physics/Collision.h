#pragma once
// What a behaviour hears when its object's collider starts touching another (Component::onCollisionEnter).

#include "platform/math/Math.h"

namespace nr {

class SceneObject;
class Collider;

struct Collision {
    /// The object of the collider touched.
    SceneObject* other = nullptr;
    /// The collider touched (on `other`).
    Collider* collider = nullptr;
    /// Where the two touch, in world space.
    Vec3 point;
    /// The contact normal, pointing away from the other collider towards this one.
    Vec3 normal;
    /// The other's velocity minus this one's at the moment of impact.
    Vec3 relativeVelocity;
};

}  // namespace nr
