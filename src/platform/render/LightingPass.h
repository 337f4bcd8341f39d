#pragma once
// The frame's lighting: ambient light, fog and sky from the scene's render settings, the sun (or moon),
// and the night lights — the city's lamps baked into the light map when the set that shines changes,
// moving lights (headlights, light bars) added every frame — with a soft halo round each light near
// enough to see.

#include "platform/render/LightPoolMap.h"
#include "platform/render/RenderFrame.h"

#include <epoxy/gl.h>

#include <vector>

namespace nr {
class Light;
}

namespace nr::render {

class SceneCache;

class LightingPass {
  public:
    /// Half the side of the glow drawn round a light, in metres.
    static float haloSize(const Light& l);

    void init();
    void release();

    /// The environment of the frame from the active scene's settings and sun.
    void gatherEnvironment(const SceneCache& active, const SceneCache& persistent);
    const Environment& environment() const { return env_; }

    /// Bakes the static lamps again when the city (`cityVersion`) or the set that shines changed, adds the
    /// moving lights and gathers the halos seen from `eye`.
    void gatherLights(const SceneCache& active, const SceneCache& persistent, uint64_t cityVersion, Vec3 eye);
    GLuint poolTexture() const { return poolTex_; }
    /// Where the light map lies: origin x, origin z, 1 / width, 1 / depth (metres).
    void poolPlacement(float out[4]) const;
    /// Bumped whenever the baked lamps change.
    uint64_t poolVersion() const { return poolVersion_; }
    const std::vector<BillboardVertex>& halos() const { return halos_; }
    int lightCount() const { return int(fixedLights_.size() + movingLights_.size()); }
    /// Forgets the baked lamps (the next gather bakes them again).
    void invalidate() { bakedCity_ = 0; }

  private:
    void bake(const SceneCache& active, uint64_t cityVersion);
    void darkMap();
    void addHalo(const Light& l, Vec3 eye);

    Environment env_;
    LightPoolMap pools_;
    GLuint poolTex_ = 0;
    std::vector<const Light*> fixedSet_;  // the fixed lamps baked into the pool map
    std::vector<PoolLight> fixedLights_, movingLights_;
    uint64_t bakedCity_ = 0, poolVersion_ = 0;
    std::vector<BillboardVertex> halos_;
};

}  // namespace nr::render
