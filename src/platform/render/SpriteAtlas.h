#pragma once
// The UI pictures, drawn procedurally at start-up into one atlas: the engine's shapes for panels and
// buttons (rounded, nine-sliced), rings for progress, icons for the HUD and the maps, and the game's own
// pictures from its content's picture recipes (its logo, coins, locks). Pictures are white unless their
// colour is part of what they are (coins, the logo), so an image's colour tints them.

#include "platform/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nr::render {

struct Sprite {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // texels in the atlas
    float border = 0;                // nine-slice border in texels (0: stretched whole)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class SpriteAtlas {
  public:
    /// Draws every picture, those of the recipes in `pictureDir` (content/pictures) too; cheap enough
    /// for start-up, and safe on another thread. A recipe that does not fit is left out, and said in
    /// problems().
    void build(const std::string& pictureDir = {});
    /// What the last build left out, one line per recipe file (for the console).
    const std::vector<std::string>& problems() const { return problems_; }
    int size() const { return size_; }
    /// Texel rows from the top that pictures use (the rest of the square is empty).
    int usedHeight() const;
    /// RGBA, row by row (empty once released).
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Frees the texels once they are on the GPU; the pictures' places stay.
    void releasePixels() { std::vector<uint8_t>().swap(pixels_); }
    const std::vector<Sprite>& sprites() const { return sprites_; }
    /// The picture of a name ("ui_" prefixes and a few aliases allowed); the rounded panel for a name it
    /// does not know, white for an empty name.
    const Sprite& find(std::string_view name) const;
    /// True when the name finds a picture of its own (not the stand-in for unknown names).
    bool has(std::string_view name) const;

  private:
    const Sprite* lookup(std::string_view name) const;

    int size_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Sprite> sprites_;
    std::vector<std::string> problems_;
};

}  // namespace nr::render
