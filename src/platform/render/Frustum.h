#pragma once
// The six planes of a view volume, for culling batches and objects on the CPU.

#include "platform/math/Math.h"

namespace nr::render {

class Frustum {
  public:
    /// The planes of a view-projection matrix (OpenGL clip space).
    static Frustum fromMatrix(const Mat4& viewProj);
    /// False only when the box lies wholly outside one plane.
    bool intersectsBox(Vec3 min, Vec3 max) const;
    bool intersectsSphere(Vec3 centre, float radius) const;

  private:
    float planes_[6][4] = {};  // a x + b y + c z + d >= 0 inside, (a, b, c) of unit length
};

}  // namespace nr::render
