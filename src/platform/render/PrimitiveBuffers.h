#pragma once
// The primitive meshes on the GPU, one buffer for all, drawn instanced for what moves: each instance's
// attributes come from a buffer of InstanceData. The CPU copies stay for spelling out the static city.

#include "platform/render/DrawInstance.h"
#include "platform/render/PrimitiveMesh.h"

#include <epoxy/gl.h>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class PrimitiveBuffers {
  public:
    void init();
    void release();
    const MeshData& mesh(Primitive p) const { return meshes_[int(p)]; }
    /// Binds the meshes' vertex array, with the instance attributes read from `vbo` from `offset` on.
    void bindInstances(GLuint vbo, size_t offset);
    /// Draws `instances` of a primitive from the instance attributes bound last.
    void drawInstanced(Primitive p, GLsizei instances, RenderStats& stats) const;

  private:
    struct Range {
        GLint baseVertex = 0;
        GLuint firstIndex = 0;
        GLsizei count = 0;
    };
    MeshData meshes_[PrimitiveMesh::kCount];
    Range ranges_[PrimitiveMesh::kCount];
    GLuint vbo_ = 0, ebo_ = 0, vao_ = 0;
};

}  // namespace nr::render
