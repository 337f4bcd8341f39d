#pragma once
// The static city: every opaque static instance of the active scene spelled out once in world space, in
// one vertex buffer, with what its material makes of each corner (pattern coordinates, colour, flags):
// the software rasteriser's vertex stage then has little left to do. Each view sends only what it sees —
// blocks within reach and in the view, instances the nearest buildings do not hide, boxes without the
// faces that look away — front to back, each instance with the cheapest program that shows it as it is.

#include "platform/render/DrawInstance.h"
#include "platform/render/Frustum.h"
#include "platform/render/OcclusionBuffer.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class PatternTextures;
class PrimitiveBuffers;
class WorldPrograms;
struct View;

class StaticGeometryPass {
  public:
    /// Props beyond this are left out (a few pixels each; their lamps still glow), their details sooner.
    static constexpr float kSmallDistance = 110;
    static constexpr float kTinyDistance = 55;
    /// Beyond this nothing takes a pattern texture or a shadow.
    static constexpr float kFarDistance = 110;
    /// Beyond this fine patterns (asphalt, grass, brick...) are their average colour.
    static constexpr float kDetailDistance = 45;
    /// The occlusion picture, and the most blocks drawn into it (the nearest).
    static constexpr int kOcclusionWidth = 160, kOcclusionHeight = 90, kMaxOccluders = 96;

    StaticGeometryPass() = default;
    StaticGeometryPass(const StaticGeometryPass&) = delete;
    StaticGeometryPass& operator=(const StaticGeometryPass&) = delete;
    void release();

    /// Builds the city from the opaque static instances; the layers they use must be drawn.
    void build(const std::vector<InstanceRecord>& records, const PrimitiveBuffers& meshes,
               const PatternTextures& patterns);
    /// Bumped by every build.
    uint64_t version() const { return version_; }
    size_t batchCount() const { return batches_.size(); }
    /// Bounds of the whole city; false when there is none.
    bool bounds(Vec3& mn, Vec3& mx) const;

    /// Turns occlusion off (NR_NOCULL), and per-instance culling with it.
    void setCulling(bool on) { culling_ = on; }
    /// Also counts the triangles occlusion saved (into cityTrianglesUnoccluded).
    void setCounting(bool on) { counting_ = on; }

    /// Picks what the view draws, and with which program; `shadowArea` is the shadow map's frustum when
    /// there is one (outside it, and on faces turned from the light at `towardsLight`, the shadow
    /// lookup is left out). Counts the triangles into `stats`.
    void cull(const View& v, const Frustum* shadowArea, Vec3 towardsLight, RenderStats& stats);
    /// What stands (buildings, props) or lies flat on the ground, of the last cull.
    enum Layer { Standing, Ground };
    void draw(Layer layer, WorldPrograms& programs, RenderStats& stats);
    /// Everything, without culling or shadows; without textures for the city map seen from above.
    void drawAll(WorldPrograms& programs, bool textured, RenderStats& stats);
    /// The shadow casters inside `light`, of boxes the faces towards the light (`towardsLight`): the
    /// blocks from `firstBatch` on, stopping after the one that brings the casters drawn to `budget`.
    /// Returns the first block left (batchCount() when all are drawn).
    size_t drawCasters(const Frustum& light, Vec3 towardsLight, WorldPrograms& programs, RenderStats& stats,
                       size_t firstBatch = 0, size_t budget = size_t(-1));
    /// The static shadow casters in the blocks that reach into `light`.
    size_t casterCount(const Frustum& light) const;

    /// The occlusion picture of the last perspective cull (for looking at it).
    const OcclusionBuffer& occlusion() const { return occlusion_; }

  private:
    struct Instance {
        Vec3 min, max;
        uint32_t firstVertex;
        Primitive primitive;
        ShaderKind kind;
        uint8_t traits;  // Trait bits
        float rows[12];
    };
    enum Trait : uint8_t { kCasts = 1, kReceives = 2, kFine = 4, kTextured = 8, kOccluder = 16, kFlat = 32 };
    struct Batch {
        Vec3 min, max;
        uint32_t first, count;
        bool small, tiny, flat, occluders;
        int casters;
    };
    struct Entry {
        uint32_t key;  // layer, program, then order within them
        float order;
        uint32_t instance;
        uint8_t faces;  // of a box, the faces it stands for (bit f: face f)
    };
    struct Run {
        int layer, program;
        size_t first, count;
    };

    float reachOf(const Batch& b, const View& v) const;
    /// Appends the indices of an instance; of a box only the faces of `faces` that look at `eye` (a
    /// point, or with `towards` a direction).
    void emit(const Instance& in, Vec3 eye, bool towards, std::vector<uint32_t>& out,
              uint8_t faces = 63) const;
    /// The faces of a box that look towards a direction.
    static uint8_t facesTowards(const Instance& in, Vec3 direction);
    void ensureArrays();

    std::vector<Instance> instances_;
    std::vector<Batch> batches_;
    std::vector<uint32_t> meshIndices_[6];  // of each primitive, for emitting
    uint64_t version_ = 0;
    bool culling_ = true;
    bool counting_ = false;

    GLuint vbo_ = 0;
    GLuint allEbo_ = 0, allVao_ = 0;  // every instance, standard ones first
    size_t allStandard_ = 0, allWindows_ = 0;
    GLuint culledEbo_ = 0, culledVao_ = 0;
    GLuint casterEbo_ = 0, casterVao_ = 0;

    std::vector<Entry> entries_;
    std::vector<uint32_t> indices_, scratch_;
    std::vector<Run> runs_;
    std::vector<std::pair<float, uint32_t>> nearBatches_, occluders_;
    OcclusionBuffer occlusion_;
};

}  // namespace nr::render
