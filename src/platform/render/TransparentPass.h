#pragma once
// What is blended over the opaque world, after it and the sky: the city's own see-through instances
// (water, glass) and the moving glows (zones), far to near, then the halos round lights and the
// particles of effects (sparks and flames add light, smoke covers), as quads that face the eye.

#include "platform/render/DrawInstance.h"
#include "platform/render/GlProgram.h"
#include "platform/render/InstanceBatcher.h"
#include "platform/render/RenderFrame.h"

#include <string>
#include <utility>
#include <vector>

namespace nr {
class ParticleEffect;
}

namespace nr::render {

class PrimitiveBuffers;
class SceneCache;
class WorldPrograms;

class TransparentPass {
  public:
    bool init(std::string& error);
    void release();
    /// The static city's blended instances, kept until it is built again.
    void setStatic(const std::vector<InstanceRecord>& records);
    /// The particles of both scenes, back to front from `eye`.
    void gatherEffects(const SceneCache& active, const SceneCache& persistent, Vec3 eye);

    /// The city's blended instances and (except in the mini-map) the moving ones, far to near.
    void drawGlows(const View& v, const std::vector<InstanceRecord>& moving, PrimitiveBuffers& meshes,
                   WorldPrograms& programs, RenderStats& stats);
    /// Halos and particles.
    void drawBillboards(const std::vector<BillboardVertex>& halos, RenderStats& stats);

  private:
    void billboards(const std::vector<BillboardVertex>& verts, RenderStats& stats);

    std::vector<InstanceBatch> static_;
    std::vector<size_t> staticOffsets_;
    GLuint staticVbo_ = 0, movingVbo_ = 0;
    size_t movingBytes_ = 0;
    std::vector<InstanceData> upload_;
    std::vector<std::pair<float, size_t>> order_;

    GlProgram billboardProgram_;
    GLuint billboardVao_ = 0, billboardVbo_ = 0, billboardEbo_ = 0;
    size_t billboardQuads_ = 0, billboardBytes_ = 0;
    std::vector<BillboardVertex> effects_;
    std::vector<std::pair<float, const ParticleEffect*>> effectOrder_;
};

}  // namespace nr::render
