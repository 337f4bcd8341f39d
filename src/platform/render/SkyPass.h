#pragma once
// The sky behind everything a camera that clears to the sky sees: the gradient of the scene's sky
// material, stars at night, and the moon (or the sun by day) where the main light comes from. Drawn
// after the opaque world, so only the pixels nothing covers are shaded.

#include "platform/render/GlProgram.h"

#include <string>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class SkyPass {
  public:
    bool init(std::string& error);
    void release();
    void draw(RenderStats& stats);

  private:
    GlProgram program_;
    GLuint vao_ = 0;
};

}  // namespace nr::render
