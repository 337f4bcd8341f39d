#pragma once
// A sphere collider.

#include "platform/physics/Collider.h"

namespace nr {

class SphereCollider final : public Collider {
  public:
    /// Radius in the object's local space (scaled by the largest component of the object's scale).
    PositiveFloat radius = 0.5f;

    Shape shape(Vec3 scale) const override;
};

}  // namespace nr
