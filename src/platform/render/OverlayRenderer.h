#pragma once
// Draws the 2D overlay on the GPU: uploads what the UI painter laid out and draws it over the frame
// with the sprite and font atlases (and the mini-map picture where it is asked for).

#include "platform/render/Batch2D.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlProgram.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/UiPainter.h"

#include <epoxy/gl.h>

#include <string>

namespace nr::render {

class OverlayRenderer {
  public:
    OverlayRenderer();
    /// Builds the atlases and GL objects; `fontDir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf.
    bool init(const std::string& fontDir, std::string& error);
    void shutdown();

    /// Starts a frame's overlay.
    void begin();
    UiPainter& painter() { return painter_; }
    const SpriteAtlas& sprites() const { return sprites_; }
    const FontAtlas& font() const { return font_; }
    /// Draws everything painted since begin() over a screen of w x h pixels; returns the draw calls.
    int draw(int w, int h, GLuint minimapTexture);
    size_t triangles() const { return batch_.triangleCount(); }

  private:
    FontAtlas font_;
    SpriteAtlas sprites_;
    Batch2D batch_;
    UiPainter painter_;
    GlProgram program_;
    GLint screenLoc_ = -1;
    GLuint spriteTex_ = 0, fontTex_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    size_t vboBytes_ = 0, eboBytes_ = 0;
};

}  // namespace nr::render
