/*
 * Turns the edge lengths into world half extents: size (2, 1, 1) at scale 3 gives (3, 1.5, 1.5).
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/ClassBuilder.h"

namespace nr {

Collider::Shape BoxCollider::shape(Vec3 scale) const {
    Shape s;
    s.kind = Shape::Box;
    s.halfExtents = nr::scale(size, scale) * 0.5f;
    return s;
}

NR_REGISTER(BoxCollider, c) {
    c.base<Collider>();
    c.field("size", &BoxCollider::size);
}

}  // namespace nr
