#pragma once
// What moves: the non-static renderers of the active scene and everything kept across scene loads,
// turned into instances every frame — opaque ones drawn instanced by primitive and kind, the few with
// effect targets one by one with their targets, glowing (blended) ones handed to the transparent pass.

#include "platform/render/DrawInstance.h"
#include "platform/render/InstanceBatcher.h"

#include <epoxy/gl.h>

#include <vector>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class PatternTextures;
class PrimitiveBuffers;
class SceneCache;
class WorldPrograms;

class MovingPass {
  public:
    void release();
    /// The instances of this frame: those within `reach` of `eye` (nothing shows beyond the fog).
    void gather(SceneCache& active, SceneCache& persistent, Vec3 eye, float reach, PatternTextures& patterns);
    /// Blended ones, for the transparent pass.
    const std::vector<InstanceRecord>& transparent() const { return transparent_; }
    /// The opaque ones, grouped by primitive and kind, patterned then plain (some groups empty).
    const std::vector<InstanceBatch>& opaque() const { return groups_; }

    void drawOpaque(PrimitiveBuffers& meshes, WorldPrograms& programs, RenderStats& stats);
    /// The opaque casters, with the shadow program in use.
    void drawCasters(PrimitiveBuffers& meshes, RenderStats& stats);

  private:
    std::vector<InstanceRecord> records_, plainRecords_, targeted_, transparent_;
    std::vector<InstanceBatch> groups_, plainGroups_;
    size_t patternedGroups_ = 0;   // groups_ holds these, then the plain ones
    std::vector<size_t> offsets_;  // of each group in the buffer
    size_t targetedOffset_ = 0;
    std::vector<InstanceData> upload_;
    GLuint vbo_ = 0;
    size_t vboBytes_ = 0;
};

}  // namespace nr::render
