#pragma once
// A coarse picture of how far away the nearest big blocks are, drawn on the CPU, so that what they hide
// is never sent to the GPU: from the street most of the city stands behind the next building. Only the
// faces of the blocks that look at the eye are drawn, clipped at the near plane, with depth per texel; a
// box counts as hidden when every texel round its outline, one texel wider all round, lies in front of
// its nearest corner.

#include "platform/math/Math.h"

#include <vector>

namespace nr::render {

class OcclusionBuffer {
  public:
    /// Starts an empty picture of `width` x `height` texels for a perspective view.
    void begin(const Mat4& viewProj, Vec3 eye, int width, int height);
    /// Draws a box instance (the first three rows of its world matrix) as an occluder.
    void addBox(const float rows[12]);
    /// False when the box between `min` and `max` is certainly hidden by the occluders drawn.
    bool visible(Vec3 min, Vec3 max) const;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Depth (NDC z, -1 near .. 1 far) of the nearest occluder per texel, bottom row first; 1 where none.
    const std::vector<float>& depth() const { return depth_; }

  private:
    struct Clip {
        float x, y, z, w;
    };
    void triangle(Clip a, Clip b, Clip c);
    void rasterise(const Clip* v);  // three vertices in front of the near plane

    Mat4 viewProj_;
    Vec3 eye_;
    int width_ = 0, height_ = 0;
    std::vector<float> depth_;
};

}  // namespace nr::render
