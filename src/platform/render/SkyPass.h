#pragma once
// The sky behind everything a camera that clears to the sky sees: the gradient of the scene's sky
// material on a dome, stars at night as points, and the moon (or the sun by day) where the main light
// comes from, one quad with its halo. Drawn after the opaque world, on the far plane, so only the pixels
// nothing covers are shaded — and those only interpolate a colour, but for the moon's.

#include "platform/render/GlProgram.h"

#include <string>

namespace nr {
struct RenderStats;
}

namespace nr::render {

struct View;

class SkyPass {
  public:
    bool init(std::string& error);
    void release();
    void draw(const View& v, RenderStats& stats);

  private:
    GlProgram dome_, stars_, moon_;
    GLint pixelsPerRadian_ = -1;
    GLuint domeVao_ = 0, domeVbo_ = 0, domeEbo_ = 0, starVao_ = 0, starVbo_ = 0, moonVao_ = 0;
    GLsizei domeIndices_ = 0, starCount_ = 0;
};

}  // namespace nr::render
