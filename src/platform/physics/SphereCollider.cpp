/*
 * Turns the collider's radius and the object's scale into one sphere shape, which stays round
 * under uneven scale.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

Collider::Shape SphereCollider::shape(Vec3 scale) const {
    Shape s;
    s.kind = Shape::Sphere;
    // Radius 0.5 at scale (1, 3, 2) gives 1.5.
    s.radius = radius * std::max({scale.x, scale.y, scale.z});
    return s;
}

NR_REGISTER(SphereCollider, c) {
    c.base<Collider>();
    c.field("radius", &SphereCollider::radius);
}

}  // namespace nr
