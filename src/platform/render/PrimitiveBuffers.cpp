/*
 * Packs the primitives' meshes into one vertex and one index buffer under a single vertex array,
 * and remembers where each mesh lies. init() comes first; then bindInstances() points the
 * per-instance attributes at a caller's buffer, and drawInstanced() draws one primitive from
 * whatever was bound last.
 */
#include "platform/render/PrimitiveBuffers.h"

#include "platform/render/Renderer.h"

namespace nr::render {

void PrimitiveBuffers::init() {
    std::vector<MeshVertex> verts;
    std::vector<uint32_t> idx;
    for (int p = 0; p < PrimitiveMesh::kCount; ++p) {
        MeshData& m = meshes_[p];
        m = PrimitiveMesh::build(Primitive(p));
        // Taken before appending, so the sizes are this mesh's starts. After a first mesh of 24
        // vertices and 36 indices, the next starts at vertex 24 and index 36. Indices stay
        // relative to their own mesh; the draw adds baseVertex.
        ranges_[p] = {GLint(verts.size()), GLuint(idx.size()), GLsizei(m.indices.size())};
        verts.insert(verts.end(), m.vertices.begin(), m.vertices.end());
        idx.insert(idx.end(), m.indices.begin(), m.indices.end());
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ebo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glBindVertexArray(0);
}

void PrimitiveBuffers::release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    GLuint buffers[] = {vbo_, ebo_};
    // GL ignores names of zero, so no check is needed.
    glDeleteBuffers(2, buffers);
    vao_ = vbo_ = ebo_ = 0;
}

// Leaves the vertex array bound, which drawInstanced() relies on.
void PrimitiveBuffers::bindInstances(GLuint vbo, size_t offset) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(InstanceData);
    // Seven groups of four floats, 16 bytes each, fill locations 3 to 9 after the mesh's own 0 to
    // 2. With an offset of 1024, location 5 reads from byte 1056.
    for (int i = 0; i < 7; ++i) {
        GLuint loc = GLuint(3 + i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset + size_t(i) * 16));
        // A divisor of one moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
}

void PrimitiveBuffers::drawInstanced(Primitive p, GLsizei instances, RenderStats& stats) const {
    const Range& r = ranges_[int(p)];
    glDrawElementsInstancedBaseVertex(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                                      reinterpret_cast<void*>(size_t(r.firstIndex) * sizeof(uint32_t)),
                                      instances, r.baseVertex);
    ++stats.drawCalls;
    // 36 indices drawn for 10 instances count as 120 triangles.
    stats.triangles += r.count / 3 * instances;
    stats.instances += instances;
}

}  // namespace nr::render
