#pragma once
// A capsule collider: a cylinder with hemispherical ends along one local axis.

#include "platform/physics/Collider.h"

namespace nr {

class CapsuleCollider final : public Collider {
  public:
    PositiveFloat radius = 0.5f;
    /// End to end, caps included (never less than two radii).
    PositiveFloat height = 2.0f;
    /// The local axis the capsule lies along: 0 x, 1 y, 2 z.
    int direction = 1;

    Shape shape(Vec3 scale) const override;
};

}  // namespace nr
