#pragma once
// A box collider.

#include "platform/physics/Collider.h"

namespace nr {

class BoxCollider final : public Collider {
  public:
    /// Edge lengths in the object's local space (scaled by the object's scale).
    PositiveVec3 size{1, 1, 1};

    Shape shape(Vec3 scale) const override;
};

}  // namespace nr
