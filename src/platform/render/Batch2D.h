#pragma once
// The triangles of the 2D overlay (canvases, the immediate-mode GUI, the mini-map picture) in screen
// pixels, y down, collected on the CPU and drawn in a few calls: one per change of texture.

#include "platform/math/Math.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/GuiRect.h"

#include <cstdint>
#include <vector>

namespace nr::render {

struct UiVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
    float mode;  // 0: picture of the sprite atlas, 1: text of the font atlas, 2: a whole texture (the map)
};

/// What a run of triangles samples.
enum class UiTexture : uint8_t { Atlas, Minimap };

struct UiCommand {
    UiTexture texture = UiTexture::Atlas;
    uint32_t first = 0, count = 0;  // indices
};

class Batch2D {
  public:
    void clear();
    /// Pictures from the sprite atlas (and text) until told otherwise.
    void useTexture(UiTexture t);
    /// Ends the current command: what follows starts a new one. Returns its index (the command count).
    size_t cut();

    /// A rectangle showing the atlas area u0..u1, v0..v1.
    void quad(const GuiRect& r, float u0, float v0, float u1, float v1, Color c, float mode = 0);
    /// A sprite stretched over a rectangle; nine-sliced when it has a border, the corners `cornerPx`
    /// pixels wide (0: the sprite's own border), never more than half the rectangle.
    void sprite(const GuiRect& r, const Sprite& s, Color c, float cornerPx = 0);
    /// The part of a sprite a filled image shows: `amount` of it, cut horizontally (from the left),
    /// vertically (from the bottom) or round (clockwise from the top).
    void filledSprite(const GuiRect& r, const Sprite& s, Color c, int method, float amount);
    /// Glyph quads laid out by the font atlas.
    void glyphs(const std::vector<PlacedGlyph>& g, Color c, float dx = 0, float dy = 0);
    /// A window of a texture (the mini-map picture) over a rectangle: the texture coordinates of its
    /// top-left, top-right, bottom-right and bottom-left corners.
    void image(const GuiRect& r, const float uv[8], Color c);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<UiCommand>& commands() const { return commands_; }
    size_t triangleCount() const { return indices_.size() / 3; }

  private:
    uint32_t vertex(float x, float y, float u, float v, Color c, float mode);
    void triangle(uint32_t a, uint32_t b, uint32_t c);

    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiCommand> commands_;
    UiTexture texture_ = UiTexture::Atlas;
    bool cut_ = false;
};

}  // namespace nr::render
