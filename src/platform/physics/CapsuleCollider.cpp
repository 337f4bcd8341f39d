/*
 * Converts a capsule's radius, height and axis to world units, with separate scales along and
 * across the axis.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

Collider::Shape CapsuleCollider::shape(Vec3 scale) const {
    Shape s;
    s.kind = Shape::Capsule;
    s.axis = std::clamp(direction, 0, 2);
    const float along = s.axis == 0 ? scale.x : s.axis == 1 ? scale.y : scale.z;
    // The section must stay round, so the larger of the two cross scales sets the radius.
    const float across = s.axis == 0   ? std::max(scale.y, scale.z)
                         : s.axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
    s.radius = radius * across;
    // Radius 0.5 and height 2 along y at scale (3, 1, 1) give radius 1.5, so the height rises to
    // 3.
    s.height = std::max(height * along, 2 * s.radius);
    return s;
}

NR_REGISTER(CapsuleCollider, c) {
    c.base<Collider>();
    c.field("radius", &CapsuleCollider::radius);
    c.field("height", &CapsuleCollider::height);
    c.field("direction", &CapsuleCollider::direction);
}

}  // namespace nr
