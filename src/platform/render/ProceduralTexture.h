#pragma once
// The named surface patterns materials ask for ("windows", "asphalt", "lane", ...), drawn on the CPU at
// start-up into the layers of one texture array. Colours multiply the material colour, so patterns stay
// near white; alpha masks the emission (neon tubes glow, the wall around them does not).

#include <cstdint>
#include <string_view>
#include <vector>

namespace nr::render {

/// How a pattern is laid on a surface.
enum class TextureMapping : uint8_t {
    World,   // in world metres, by the surface's facing: roads, pavements, lawns line up across objects
    Mesh,    // by the mesh's own coordinates: signs, stripes
    Facade,  // a grid of windows, one cell per floor and window column
    Lane,    // dashes along the object's longer side
};

struct TextureInfo {
    std::string_view name;
    TextureMapping mapping = TextureMapping::Mesh;
    float metres = 1;    // world size of one repeat (World mapping)
    float gloss = 0;     // 0 matte .. 1 mirror-like sheen under lamps
    bool grain = false;  // a fine grain (noise, small bricks) that a few metres away is its average colour
};

struct TextureImage {
    int size = 0;               // square
    std::vector<uint8_t> rgba;  // size * size * 4
};

class ProceduralTexture {
  public:
    static constexpr int kSize = 128;
    /// Every pattern, in layer order; layer 0 is plain white.
    static const std::vector<TextureInfo>& all();
    /// Layer of a name; -1 for a name without a pattern.
    static int layerOf(std::string_view name);
    static const TextureInfo& info(int layer);
    /// Draws a layer's pattern, tileable in both directions.
    static TextureImage generate(int layer, int size = kSize);
    /// The smaller levels of an image for mipmapping, each half the one before, down to 1 x 1.
    static std::vector<TextureImage> mipChain(const TextureImage& top);
};

}  // namespace nr::render
