#pragma once
// The overlay's layer above the mini-map's window, kept in a picture of the window's size and painted
// again only when what is laid out changes: a HUD is still from frame to frame, and painting its glyphs,
// rings and nine-sliced panels every frame costs a software rasteriser more than copying them. The
// mini-map's window moves every frame, so it is drawn straight onto the frame, under the layer. Each
// frame the layer is copied over only the tiles it covers.

#include "platform/render/Batch2D.h"
#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nr::render {

class OverlayCache {
  public:
    bool init(std::string& error);
    void release();
    /// True when the layer — the batch's commands [first, end) — differs from the one kept, or the
    /// window's size changed.
    bool stale(const Batch2D& batch, size_t first, size_t end, int w, int h);
    /// Binds the picture, cleared, to paint the layer into; finds the tiles it covers.
    void begin(const Batch2D& batch, size_t first, size_t end, int w, int h);
    /// Binds the window's framebuffer again.
    void end();
    /// Copies the layer over the bound framebuffer where it covers; returns the draw calls.
    int composite(int w, int h);

  private:
    uint64_t hashOf(const Batch2D& batch, size_t first, size_t end) const;

    GlProgram program_;
    GLint screenLoc_ = -1;
    GLuint fbo_ = 0, tex_ = 0, vao_ = 0, vbo_ = 0;
    int w_ = 0, h_ = 0;
    uint64_t hash_ = 0;
    bool valid_ = false;
    std::vector<float> tiles_;  // two triangles per run of covered tiles, in pixels
};

}  // namespace nr::render
