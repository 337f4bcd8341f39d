#pragma once
// The night lights as the shaders see them: a top-down map of the light falling on the ground. The
// city's fixed lamps are baked in on the CPU when the set that shines changes; moving lights (headlights,
// light bars) are added every frame over a small patch. One texture fetch per pixel gives a warm pool
// under every street lamp and the beam of every headlight, however many there are. The texels are fine
// enough (a third of a metre in the city) to be read unfiltered, a third of the cost of a filtered read
// on a software rasteriser.

#include "platform/math/Math.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace nr::render {

/// A light as the CPU splats it.
struct PoolLight {
    Vec3 position;
    float range = 10;
    Color color;  // times intensity
    Vec3 direction{0, -1, 0};
    float cosHalfAngle = -2;  // below -1: a point light
};

/// Texels [x0, x1) x [z0, z1).
struct TexelRect {
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool empty() const { return x1 <= x0 || z1 <= z0; }
};

class LightPoolMap {
  public:
    /// Texels store half the light, so that two overlapping lamps still fit in a byte.
    static constexpr float kScale = 2.0f;
    /// Receives the map a band of rows at a time: the texels `rect` covers, RGBA8, as wide as it.
    using Sink = std::function<void(const TexelRect& rect, const uint8_t* rgba)>;

    /// Bakes the fixed lights over their area (at least 200 m square round the origin), texels of
    /// `texel` metres, grown until the map is at most `maxSide` texels on a side, handing the texels the
    /// lamps reach to `sink` band by band (the map itself is kept only where it holds it, on the GPU,
    /// dark where no band lands). Moving lights are off.
    void bake(const std::vector<PoolLight>& fixed, const Sink& sink, float texel = 0.25f, int maxSide = 1536);
    /// Puts back the fixed lights where the moving lights of the last call were and adds these; returns
    /// the texels that changed, whose new values patch() holds.
    TexelRect update(const std::vector<PoolLight>& moving);
    /// The texels update() changed, RGBA8 row by row, as wide as its rectangle.
    const std::vector<uint8_t>& patch() const { return patch_; }

    float originX() const { return originX_; }
    float originZ() const { return originZ_; }
    float texel() const { return texel_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// The light at a ground point as the map holds it, moving lights included (black outside the map).
    Color at(float x, float z) const;

  private:
    TexelRect footprint(const PoolLight& l) const;
    void splat(const PoolLight& l, const TexelRect& into, std::vector<float>& light) const;
    /// The texels of `rect` from the fixed lights and `moving`, RGBA8 as wide as it.
    void compose(const TexelRect& rect, const std::vector<PoolLight>& moving, std::vector<uint8_t>& out);

    float originX_ = 0, originZ_ = 0, texel_ = 1;
    int width_ = 1, height_ = 1;
    std::vector<PoolLight> fixed_;
    TexelRect moved_;    // where the moving lights were added last
    TexelRect patched_;  // what patch_ covers
    std::vector<uint8_t> patch_;
    std::vector<float> scratch_;
};

}  // namespace nr::render
