#pragma once
// The UI font: DejaVu Sans, regular and bold, rasterised once at three pixel sizes into one coverage
// atlas; text is laid out in pixels from the nearest size at or above the one asked for, so small and
// large labels both stay sharp.

#include "platform/math/Math.h"
#include "platform/ui/GuiRect.h"
#include "platform/ui/TextAnchor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nr::render {

/// One glyph quad in screen pixels (y down) with its atlas coordinates.
struct PlacedGlyph {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class FontAtlas {
  public:
    static constexpr int kSizes = 3;
    static constexpr float kBakedSizes[kSizes] = {18, 36, 72};

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Reads and rasterises the two font files; false with `error` set when one cannot be used.
    bool load(const std::string& regularFile, const std::string& boldFile, std::string& error);
    bool loaded() const { return width_ > 0; }

    int width() const { return width_; }
    int height() const { return height_; }
    /// One byte of coverage per texel (empty once released).
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Frees the texels once they are on the GPU; layout still works.
    void releasePixels() { std::vector<uint8_t>().swap(pixels_); }

    /// Distance between baselines for text of `pixelSize`.
    float lineHeight(float pixelSize) const;
    /// Width of one line of text (no wrapping).
    float measure(std::string_view utf8, float pixelSize, bool bold) const;
    /// Lays out text inside `rect`: explicit line breaks, words wrapped at the rect's width when `wrap`,
    /// then the block placed by `align`. Appends the glyph quads to `out`.
    void layout(std::string_view utf8, float pixelSize, bool bold, const GuiRect& rect, TextAnchor align,
                bool wrap, std::vector<PlacedGlyph>& out) const;

  private:
    struct Face;
    const Face& face(bool bold) const;
    int sizeIndex(float pixelSize) const;
    float advance(uint32_t codepoint, const Face& f, int size, float scale) const;

    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    std::vector<Face> faces_;
};

/// Decodes the next code point of UTF-8 text at `i`, advancing it; malformed bytes read as '?'.
uint32_t nextCodepoint(std::string_view s, size_t& i);

}  // namespace nr::render
