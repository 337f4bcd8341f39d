#pragma once
// Vertex data of the primitive meshes, built on the CPU. Sizes: box a unit cube; sphere of diameter 1;
// cylinder and capsule of diameter 1 and height 2 (y from -1 to 1); plane 10 x 10 on the ground facing
// up; quad 1 x 1 upright, facing -z (towards a camera that looks along +z). All centred on the origin.

#include "platform/look/Model.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <vector>

namespace nr::render {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside (right-handed)
};

class PrimitiveMesh {
  public:
    static constexpr int kCount = 6;
    /// The mesh of a primitive.
    static MeshData build(Primitive p);
    /// Half the size of the primitive's bounding box.
    static Vec3 halfExtents(Primitive p);
};

}  // namespace nr::render
