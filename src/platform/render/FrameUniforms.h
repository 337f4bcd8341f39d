#pragma once
// The Frame block every world, sky and billboard program reads (binding 0): the view, the lighting, the
// fog, the sky's colours, the shadow map's matrix and where the light map lies.

#include "platform/math/Math.h"

#include <epoxy/gl.h>

namespace nr::render {

struct Environment;
struct View;

/// How the frame's lights reach the shaders, besides the environment.
struct LightMaps {
    bool shadows = false;          // a shadow map is bound (else the stand-in that never shadows)
    Mat4 shadowMatrix;             // world to shadow-map texture coordinates and depth
    float pool[4] = {0, 0, 1, 1};  // the light map: origin x, origin z, 1 / width, 1 / depth (metres)
};

class FrameUniforms {
  public:
    void init();
    void release();
    /// Fills the block for one view; the mini-map's picture is lit brighter and has no fog or shadows.
    void upload(const View& v, const Environment& env, const LightMaps& maps, float time);

  private:
    GLuint ubo_ = 0;
};

}  // namespace nr::render
