/*
 * Computes small square RGBA images from formulas and averages them down into mip levels. A layer
 * number is an index into two parallel tables: kTextures holds the name and layout, patterns() the
 * function that colours a pixel. generate looks up the function, calls it for the pixels in turn
 * and packs the returned Texel into bytes; mipChain then works on those bytes alone. Randomness
 * comes from hashing integer coordinates with fixed seeds, so a given layer and size give the same
 * picture on each run. Nothing here changes after the tables are built.
 */
#include "platform/render/ProceduralTexture.h"

#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace nr::render {

namespace {

using M = TextureMapping;

// The position is the layer number, so order and length must match patterns(): "brick" is entry 10
// in both. Nothing checks this; an entry inserted in one table alone shifts the later names onto
// other pictures.
const std::vector<TextureInfo> kTextures = {
    {"white", M::Mesh, 1, 0, true},
    {"asphalt", M::World, 8, 0.35f, true},
    {"sidewalk", M::World, 4, 0.1f, true},
    {"grass", M::World, 4, 0, true},
    {"concrete", M::World, 6, 0.05f, true},
    {"water", M::World, 10, 0.9f, true},
    {"zebra", M::Mesh, 1, 0.2f},
    {"neon", M::Mesh, 1, 0.1f},
    {"windows", M::Facade, 1, 0.5f},
    {"lane", M::Lane, 1, 0.2f},
    {"brick", M::World, 3, 0.02f, true},
    {"metal", M::World, 2, 0.6f, true},
    {"wood", M::World, 2, 0.05f, true},
    {"gravel", M::World, 3, 0, true},
    {"tiles", M::World, 2, 0.3f, true},
    {"dirt", M::World, 6, 0, true},
    {"leaves", M::World, 2, 0.05f, true},
    {"bark", M::World, 1.5f, 0, true},
    {"glass", M::Mesh, 1, 0.9f},
    {"stripes", M::Mesh, 1, 0.2f},
    {"checker", M::Mesh, 1, 0.1f},
    {"fabric", M::World, 1, 0, true},
    {"roof", M::World, 6, 0.05f, true},
    {"sand", M::World, 4, 0, true},
    {"paving", M::World, 3, 0.15f, true},
    {"shopfront", M::World, 3, 0.3f},
};

// Unsigned arithmetic wraps by definition, so large products are fine. The shifts fold high bits
// into low ones, so neighbouring cells get unrelated values.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result is therefore
// 0 or more and below 1; converting all 32 bits could round up to 1.
float rand01(int x, int y, uint32_t seed) {
    return float(hash3(uint32_t(x), uint32_t(y), seed) >> 8) * (1.0f / 16777216.0f);
}

// Value noise on a lattice that repeats every `period` cells, so every pattern tiles.
float noise(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    // Eases the blend weights so the slope is zero at the lattice lines; plain linear weights
    // would show creases there.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int a, int b) {
        // The remainder of a negative number is negative in C++, hence the second wrap. With
        // period 8, corner 8 reads cell 0 and corner -1 reads cell 7.
        return rand01(((a % period) + period) % period, ((b % period) + period) % period, seed);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return lerpf(lerpf(a, b, tx), lerpf(c, d, tx), ty);
}

// Fractal noise over the unit square (u, v in 0..1), `period` lattice cells across at the first octave.
float fbm(float u, float v, int period, int octaves, uint32_t seed) {
    // Needs at least one octave, or the final division is 0 / 0. Three octaves weigh 0.5, 0.25 and
    // 0.125; dividing by their sum, 0.875, brings the result back to 0..1.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(u * float(period), v * float(period), period, seed + uint32_t(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        // The period grows together with the frequency, so each octave still wraps exactly at u =
        // 1 and v = 1.
        period *= 2;
    }
    return sum / norm;
}

// 0 up to e0, 1 from e1 on, with a soft ramp between; e0 and e1 must differ. Patterns use it to
// turn noise into patches and distances into soft edges.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Values may leave 0..1 slightly; byte() clamps them when the pixel is stored.
struct Texel {
    float r, g, b, a = 1;
};
Texel grey(float v) {
    return {v, v, v, 1};
}

// Distance (in cell fractions) to the nearest edge of a cell of a `count` x `count` grid.
float gridEdge(float u, float v, float count) {
    // Gives 0 on a grid line and 0.5 in the middle of a cell. For count 4, u = 0.3 lies 0.2 into
    // its cell, so with v mid-cell the result is 0.2.
    float fu = u * count - std::floor(u * count), fv = v * count - std::floor(v * count);
    return std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
}

using Pattern = std::function<Texel(float u, float v, int px, int py, int size)>;

// Specks are chosen by pixel index, not by u and v, so they stay one pixel wide at any image size.
// About 3.5% of pixels pass the threshold.
Texel asphalt(float u, float v, int px, int py, int) {
    float n = fbm(u, v, 8, 4, 11);
    float patch = smoothstep(0.58f, 0.66f, fbm(u, v, 2, 2, 12));
    float speck = rand01(px, py, 13) > 0.965f ? 0.12f : 0.0f;
    return grey(0.8f + (n - 0.5f) * 0.22f - patch * 0.07f + speck);
}

Texel sidewalk(float u, float v, int px, int py, int size) {
    const float slabs = 4;
    // gridEdge measures in cells, so the joint width is divided by the pixels per slab: at size
    // 128 a slab is 32 pixels and 1.5 / 32 keeps the ramp 1.5 pixels wide. joint is 0 on the line,
    // which darkens it to 62%.
    float joint = smoothstep(0.0f, 1.5f / (float(size) / slabs), gridEdge(u, v, slabs));
    float slab = rand01(int(u * slabs), int(v * slabs), 21);
    float n = fbm(u, v, 16, 3, 22);
    float speck = rand01(px, py, 23) > 0.98f ? -0.06f : 0.0f;
    return grey((0.86f + slab * 0.08f + (n - 0.5f) * 0.1f + speck) * (0.62f + 0.38f * joint));
}

Texel grass(float u, float v, int px, int py, int) {
    float patchy = fbm(u, v, 4, 3, 31);
    float blades = rand01(px, py, 32);
    float fine = fbm(u, v, 32, 2, 33);
    float b = 0.72f + patchy * 0.25f + (blades - 0.5f) * 0.14f + (fine - 0.5f) * 0.12f;
    // The same noise drives brightness and dryness: where it is high, red rises by up to 25% and
    // blue falls by up to 15%, which shifts the patch towards yellow.
    float dry = smoothstep(0.62f, 0.8f, patchy);
    return {std::min(1.0f, b * (1 + dry * 0.25f)), std::min(1.0f, b), b * (1 - dry * 0.15f), 1};
}

Texel concrete(float u, float v, int px, int py, int size) {
    float n = fbm(u, v, 6, 4, 41);
    float stain = smoothstep(0.6f, 0.75f, fbm(u, v, 3, 2, 42));
    // A seam grid of 2 x 2 panels; size / 2 is the panel width in pixels, so the ramp stays 1.2
    // pixels wide.
    float seam = smoothstep(0.0f, 1.2f / (float(size) / 2), gridEdge(u, v, 2));
    float pore = rand01(px, py, 43) > 0.985f ? -0.08f : 0.0f;
    return grey((0.84f + (n - 0.5f) * 0.16f - stain * 0.08f + pore) * (0.8f + 0.2f * seam));
}

Texel water(float u, float v, int, int, int) {
    // The factors 3, 5 and the inner 2 and 3 are whole numbers of waves per repeat. A fractional
    // one would leave a visible break at the texture's edge.
    float w1 = std::sin(2 * kPi * (3 * u + 0.35f * std::sin(2 * kPi * 2 * v)));
    float w2 = std::sin(2 * kPi * (5 * v + 0.25f * std::sin(2 * kPi * 3 * u)));
    float n = fbm(u, v, 8, 3, 51);
    float b = 0.8f + 0.07f * w1 + 0.06f * w2 + (n - 0.5f) * 0.12f;
    return {b * 0.95f, b, std::min(1.0f, b * 1.05f), 1};
}

Texel zebra(float u, float v, int, int, int) {
    float s = u * 6 - std::floor(u * 6);
    // Six stripes across u. Paint covers roughly 0.08 to 0.52 of a period, and the wear below
    // takes off at most half of it.
    float stripe = smoothstep(0.06f, 0.1f, s) * (1 - smoothstep(0.5f, 0.54f, s));
    float wear = fbm(u, v, 8, 3, 61);
    float paint = stripe * (1 - smoothstep(0.62f, 0.78f, wear) * 0.5f);
    return grey(0.16f + paint * 0.78f);
}

Texel neon(float u, float v, int, int, int) {
    // A tube round the edge and a few bars that read as lettering from the street.
    auto tube = [](float d, float width) { return 1 - smoothstep(width * 0.5f, width * 1.6f, d); };
    // Distance to the nearest of four endless lines; insideBox cuts off the parts that would run
    // on past the corners.
    float border = std::min(std::min(std::fabs(u - 0.07f), std::fabs(u - 0.93f)),
                            std::min(std::fabs(v - 0.12f), std::fabs(v - 0.88f)));
    bool insideBox = u > 0.05f && u < 0.95f && v > 0.1f && v < 0.9f;
    float t = insideBox ? tube(border, 0.025f) : 0.0f;
    int col = int(u * 6);
    float cu = u * 6 - float(col);
    // Columns 1 to 4 of six carry a sign each. The column's hash r picks its shape: above 0.3 it
    // gets an upright stroke, above 0.6 its bar sits at mid height instead of 0.7.
    if (col >= 1 && col <= 4 && v > 0.25f && v < 0.75f) {
        float r = rand01(col, 0, 71);
        float stroke = std::fabs(cu - 0.5f);
        if (r > 0.3f) t = std::max(t, tube(stroke, 0.05f));
        float bar = std::fabs(v - (r > 0.6f ? 0.5f : 0.7f));
        if (cu > 0.2f && cu < 0.8f) t = std::max(t, tube(bar, 0.03f));
    }
    // Unlit areas keep a quarter of the brightness but alpha 0, so they do not emit. The factor
    // 1.2 makes alpha full from t of about 0.83.
    return {0.25f + 0.75f * t, 0.25f + 0.75f * t, 0.25f + 0.75f * t, std::clamp(t * 1.2f, 0.0f, 1.0f)};
}

Texel windows(float u, float v, int px, int py, int size) {
    // One cell: a window column of one floor. r: glass, g: light on the frame and sill, b: a gradient
    // inside the pane (blinds, ceiling light), a: the wall's weathering.
    const float x0 = 0.16f, x1 = 0.84f, y0 = 0.26f, y1 = 0.86f;
    // 1.2 pixels in texture units; the pane's edges ramp over this distance on both sides.
    float aa = 1.2f / float(size);
    float inside = smoothstep(x0 - aa, x0 + aa, u) * (1 - smoothstep(x1 - aa, x1 + aa, u)) *
                   smoothstep(y0 - aa, y0 + aa, v) * (1 - smoothstep(y1 - aa, y1 + aa, v));
    // Multiplying by inside confines the centre bar to the pane: outside it the term is 1 and
    // changes nothing.
    float mullion = 1 - (1 - smoothstep(0.012f, 0.02f, std::fabs(u - 0.5f))) * inside;
    float glass = inside * mullion;
    float sill = (v > y0 - 0.06f && v < y0 && u > x0 - 0.04f && u < x1 + 0.04f) ? 1.0f : 0.0f;
    float grad = std::clamp((v - y0) / (y1 - y0), 0.0f, 1.0f);
    float wall = 0.85f + (fbm(u, v, 4, 3, 81) - 0.5f) * 0.14f + (rand01(px, py, 82) - 0.5f) * 0.04f;
    return {glass, sill * 0.8f + (1 - glass) * 0.1f, 0.55f + 0.45f * grad, wall};
}

Texel brick(float u, float v, int, int, int size) {
    const float rows = 8, perRow = 4;
    float row = std::floor(v * rows);
    float shift = (int(row) % 2) ? 0.5f / perRow : 0.0f;
    float bu = (u + shift) * perRow, bv = v * rows;
    // Dividing by perRow and by rows below turns cell fractions back into texture units. Without
    // it the mortar would be twice as thick beside a brick as above it.
    float eu = std::min(bu - std::floor(bu), 1 - (bu - std::floor(bu))) / perRow;
    float ev = std::min(bv - std::floor(bv), 1 - (bv - std::floor(bv))) / rows;
    float mortar = 1 - smoothstep(0.0f, 1.6f / float(size), std::min(eu, ev));
    // The wrap gives the two halves of a brick cut by the texture's edge one shade: in an odd row
    // u = 0.95 gives bu = 4.3, index 4 and so 0, the same as u = 0.05.
    float b = 0.72f + rand01(int(std::floor(bu)) % int(perRow), int(row), 91) * 0.18f +
              (fbm(u, v, 16, 2, 92) - 0.5f) * 0.1f;
    return grey(lerpf(b, 0.95f, mortar));
}

Texel metal(float u, float v, int, int, int size) {
    float streak = fbm(u * 0.05f, v, 32, 3, 101);
    // Distance to the top or bottom edge, so there is one seam per repeat, half of it on either
    // side of the wrap.
    float seam = smoothstep(0.0f, 1.5f / float(size), std::min(v, 1 - v));
    return grey((0.82f + (streak - 0.5f) * 0.16f) * (0.7f + 0.3f * seam));
}

Texel wood(float u, float v, int, int, int size) {
    const float planks = 6;
    float p = std::floor(v * planks);
    // The hash shifts the wave by a part of a turn per plank, so the grain does not run on across
    // a gap; the noise bends it by up to two turns.
    float grain = std::sin(2 * kPi * (u * 3 + fbm(u, v, 4, 3, 111) * 2 + rand01(int(p), 0, 112)));
    float gap = smoothstep(0.0f, 1.5f / float(size), std::min(v * planks - p, 1 - (v * planks - p)) / planks);
    return grey((0.78f + grain * 0.08f + rand01(int(p), 1, 113) * 0.1f) * (0.55f + 0.45f * gap));
}

Texel gravel(float u, float v, int px, int py, int) {
    // The scale 48 and the period 48 must stay equal for the pebbles to wrap.
    float pebbles = noise(u * 48, v * 48, 48, 121);
    float fine = rand01(px, py, 122);
    return grey(0.7f + pebbles * 0.22f + (fine - 0.5f) * 0.12f);
}

Texel tiles(float u, float v, int, int, int size) {
    const float n = 4;
    // Multiplying by n turns pixels into cell fractions, the unit of gridEdge: 1.4 / 128 * 4 is
    // about 0.044 of a tile.
    float grout = 1 - smoothstep(0.0f, 1.4f / float(size) * n, gridEdge(u, v, n) * 1.0f);
    float t = 0.86f + rand01(int(u * n), int(v * n), 131) * 0.1f;
    return grey(lerpf(t, 0.6f, grout));
}

Texel dirt(float u, float v, int px, int py, int) {
    float n = fbm(u, v, 4, 4, 141);
    float b = 0.7f + n * 0.3f + (rand01(px, py, 142) - 0.5f) * 0.08f;
    return {b, b * 0.94f, b * 0.86f, 1};
}

Texel leaves(float u, float v, int px, int py, int) {
    float blobs = fbm(u, v, 8, 3, 151);
    // The narrow ramp raises the contrast of the noise into distinct light clumps and dark gaps.
    float b = 0.55f + smoothstep(0.35f, 0.7f, blobs) * 0.4f + (rand01(px, py, 152) - 0.5f) * 0.12f;
    return {b * 0.95f, b, b * 0.9f, 1};
}

Texel bark(float u, float v, int, int, int) {
    float ridges = fbm(u, v * 0.1f, 16, 3, 161);
    return grey(0.62f + ridges * 0.35f);
}

Texel glass(float u, float v, int, int, int) {
    float d = std::fabs((u + v) - 0.8f);
    float streak = 1 - smoothstep(0.0f, 0.12f, d);
    return {0.85f + streak * 0.15f, 0.88f + streak * 0.12f, 0.95f + streak * 0.05f, 1};
}

Texel stripes(float u, float v, int, int, int) {
    // Four whole diagonals per repeat in u and in v, so the stripes meet at the edges.
    float s = (u + v) * 4;
    float f = s - std::floor(s);
    return grey(f < 0.5f ? 1.0f : 0.18f);
}

Texel checker(float u, float v, int, int, int) {
    // The count 8 is even, so the cell past the edge has the parity of cell 0 and the checks
    // continue across repeats.
    bool on = (int(u * 8) + int(v * 8)) % 2 == 0;
    return grey(on ? 1.0f : 0.35f);
}

Texel fabric(float u, float v, int px, int py, int) {
    // 32 waves per repeat is four pixels a wave at size 128; a smaller image would lose the weave.
    float weave = 0.5f + 0.5f * std::sin(2 * kPi * u * 32) * std::sin(2 * kPi * v * 32);
    return grey(0.8f + weave * 0.12f + (rand01(px, py, 171) - 0.5f) * 0.06f);
}

Texel roof(float u, float v, int px, int py, int size) {
    float n = fbm(u, v, 8, 3, 181);
    // Three strips across u. The distance is in texture units, so the soft seam is 4.5 pixels
    // wide.
    float seam = smoothstep(0.0f, 1.5f / float(size) * 3,
                            std::min(u * 3 - std::floor(u * 3), 1 - (u * 3 - std::floor(u * 3))) / 3);
    return grey((0.75f + n * 0.2f + (rand01(px, py, 182) - 0.5f) * 0.1f) * (0.85f + 0.15f * seam));
}

Texel sand(float u, float v, int px, int py, int) {
    float n = fbm(u, v, 6, 3, 191);
    float b = 0.82f + n * 0.14f + (rand01(px, py, 192) - 0.5f) * 0.08f;
    return {b, b * 0.96f, b * 0.88f, 1};
}

Texel paving(float u, float v, int px, int py, int size) {
    // Rectangular setts in a running bond, two rows per square.
    const float rows = 6, perRow = 4;
    float row = std::floor(v * rows);
    // Same bond as brick: odd rows move by half a stone, 0.125 of the texture. The row count must
    // be even, or two rows with the same shift would meet at the repeat.
    float shift = (int(row) % 2) ? 0.5f / perRow : 0.0f;
    float bu = (u + shift) * perRow, bv = v * rows;
    float eu = std::min(bu - std::floor(bu), 1 - (bu - std::floor(bu))) / perRow;
    float ev = std::min(bv - std::floor(bv), 1 - (bv - std::floor(bv))) / rows;
    float joint = smoothstep(0.0f, 1.6f / float(size), std::min(eu, ev));
    float stone = 0.8f + rand01(int(std::floor(bu)) % int(perRow), int(row), 201) * 0.14f +
                  (rand01(px, py, 202) - 0.5f) * 0.06f;
    return grey(stone * (0.6f + 0.4f * joint));
}

Texel shopfront(float u, float v, int, int, int size) {
    // A lit shop window three metres high: kick plate, panes between thin mullions, a transom, and the
    // sign band above; alpha is how much of the shop's light shows.
    float aa = 1.5f / float(size);
    auto band = [&](float lo, float hi, float x) {
        return smoothstep(lo - aa, lo + aa, x) * (1 - smoothstep(hi - aa, hi + aa, x));
    };
    // The argument is the signed distance of u * 2 to the nearest whole number, which puts
    // mullions at u = 0, 0.5 and 1. For u = 0.98 it is 1.96 - 2 = -0.04, just outside the bar.
    float mullion = 1 - band(-0.02f, 0.02f, u * 2 - std::floor(u * 2 + 0.5f));
    float glass = band(0.2f, 0.8f, v) * mullion;
    float sign = band(0.86f, 0.98f, v);
    float light = glass * (0.75f + 0.25f * v) + sign * 0.8f;
    // What neither glass nor sign covers: the plate below 0.2, the transom between 0.8 and 0.86,
    // the mullions and the top edge. It stays dark and shows 6% light.
    float frame = 1 - std::min(1.0f, glass + sign);
    float b = 0.35f + 0.65f * (1 - frame);
    return {b, b, b, std::clamp(light + frame * 0.06f, 0.0f, 1.0f)};
}

// Serves layers 0 and 9, so "lane" gets no dashes from its image.
Texel plain(float, float, int, int, int) {
    return grey(1);
}

// Built on the first call. The order must follow kTextures entry by entry, with plain standing in
// the "lane" slot.
const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> p = {plain,  asphalt, sidewalk, grass,  concrete, water,   zebra,
                                           neon,   windows, plain,    brick,  metal,    wood,    gravel,
                                           tiles,  dirt,    leaves,   bark,   glass,    stripes, checker,
                                           fabric, roof,    sand,     paving, shopfront};
    return p;
}

// Clamps first, since a value above 255 would wrap in the cast; then rounds, so 0.5 becomes 128.
uint8_t byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

// The reference stays valid for the whole run. The table is filled during static initialisation,
// so initialisers in other source files must not rely on it.
const std::vector<TextureInfo>& ProceduralTexture::all() {
    return kTextures;
}

// An exact, case-sensitive search from the front; callers that look up names often should keep the
// number.
int ProceduralTexture::layerOf(std::string_view name) {
    for (size_t i = 0; i < kTextures.size(); ++i)
        if (kTextures[i].name == name) return int(i);
    return -1;
}

// Clamping means the -1 of an unknown name yields the entry for "white"; generate clamps the same
// way, so both agree.
const TextureInfo& ProceduralTexture::info(int layer) {
    return kTextures[size_t(std::clamp(layer, 0, int(kTextures.size()) - 1))];
}

TextureImage ProceduralTexture::generate(int layer, int size) {
    TextureImage img;
    img.size = size;
    img.rgba.resize(size_t(size) * size_t(size) * 4);
    const Pattern& pattern = patterns()[size_t(std::clamp(layer, 0, int(patterns().size()) - 1))];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres, so u and v stay strictly between 0 and 1: at size 128 from
            // about 0.004 to 0.996. Patterns rely on this when int(u * n) must stay below n.
            float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            Texel t = pattern(u, v, x, y, size);
            uint8_t* p = &img.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = byte(t.r), p[1] = byte(t.g), p[2] = byte(t.b), p[3] = byte(t.a);
        }
    }
    return img;
}

std::vector<TextureImage> ProceduralTexture::mipChain(const TextureImage& top) {
    std::vector<TextureImage> levels;
    levels.reserve(16);  // no reallocation while `prev` points into it
    const TextureImage* prev = &top;
    // The top image is not part of the result: 128 gives seven levels, 64 down to 1, and an image
    // of size 1 or 0 gives none. Halving rounds down, so an odd size ignores its last row and
    // column.
    while (prev->size > 1) {
        TextureImage next;
        next.size = prev->size / 2;
        next.rgba.resize(size_t(next.size) * size_t(next.size) * 4);
        const int ps = prev->size;
        for (int y = 0; y < next.size; ++y) {
            for (int x = 0; x < next.size; ++x) {
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int xx, int yy) {
                        return int(prev->rgba[(size_t(yy) * size_t(ps) + size_t(xx)) * 4 + size_t(c)]);
                    };
                    int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                              at(2 * x + 1, 2 * y + 1);
                    // Adding 2 rounds to nearest instead of down, which would darken the image a
                    // little at each level. Four bytes of 255 give 1022 / 4 = 255, so the cast
                    // cannot overflow.
                    next.rgba[(size_t(y) * size_t(next.size) + size_t(x)) * 4 + size_t(c)] =
                        uint8_t((sum + 2) / 4);
                }
            }
        }
        levels.push_back(std::move(next));
        prev = &levels.back();
    }
    return levels;
}

}  // namespace nr::render
