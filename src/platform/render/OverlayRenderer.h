#pragma once
// Draws the 2D overlay on the GPU: uploads what the UI painter laid out and draws it over the frame
// with the sprite and font atlases (and the mini-map picture where it is asked for), all but the
// mini-map through a layer kept while it does not change (OverlayCache).

#include "platform/render/Batch2D.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlProgram.h"
#include "platform/render/OverlayCache.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/UiPainter.h"

#include <epoxy/gl.h>

#include <future>
#include <string>

namespace nr::render {

class OverlayRenderer {
  public:
    OverlayRenderer();
    ~OverlayRenderer();
    /// Starts drawing the atlases on another thread (no GL needed), so that they are ready by the time
    /// init() wants them; `fontDir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf, `pictureDir` the
    /// game's picture recipes.
    void prepare(const std::string& fontDir, const std::string& pictureDir);
    /// Builds the atlases (unless prepare() already has) and the GL objects.
    bool init(const std::string& fontDir, const std::string& pictureDir, std::string& error);
    void shutdown();

    /// Starts a frame's overlay.
    void begin();
    UiPainter& painter() { return painter_; }
    Batch2D& batch() { return batch_; }
    const SpriteAtlas& sprites() const { return sprites_; }
    const FontAtlas& font() const { return font_; }
    /// Draws everything painted since begin() over a screen of w x h pixels; returns the draw calls.
    /// The commands from `liveFrom` on (the immediate-mode GUI) change from frame to frame and are drawn
    /// over the kept layer, not in it.
    int draw(int w, int h, GLuint minimapTexture, size_t liveFrom = size_t(-1));
    size_t triangles() const { return batch_.triangleCount(); }
    /// Where a UI picture lies: the atlas texture, its corners (u0, v0, u1, v1) and its nine-slice border
    /// as a share of its side (0: stretched whole). False when the name has no picture of its own (the
    /// stand-in's are given then).
    bool picture(std::string_view name, GLuint& texture, float uv[4], float& borderShare) const;

  private:
    void compose();

    std::future<bool> prepared_;  // the atlases being drawn
    std::string prepareError_;
    FontAtlas font_;
    SpriteAtlas sprites_;
    Batch2D batch_;
    UiPainter painter_;
    GlProgram program_;
    GLint screenLoc_ = -1;
    GLuint atlasTex_ = 0;
    std::vector<uint8_t> atlasPixels_;  // both atlases as one texture, until it is made
    int atlasW_ = 0, atlasH_ = 0;
    float spriteArea_[4] = {0, 1, 0, 1};  // u offset, u scale, v offset, v scale of the pictures
    float fontArea_[4] = {0, 1, 0, 1};    // and of the font
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    OverlayCache cache_;
    bool cacheReady_ = false;
    size_t vboBytes_ = 0, eboBytes_ = 0;
};

}  // namespace nr::render
