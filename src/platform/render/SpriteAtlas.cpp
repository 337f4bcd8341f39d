/*
 * Paints the UI pictures into one square RGBA texture and answers lookups by name. Each recipe is
 * a function from a point to a colour, mostly put together from signed distances turned into
 * coverage. build gathers the content's recipes and the built-in ones, packs them into shelves,
 * records a Sprite for each one placed, and then paints them in parallel. Lookups search those
 * records, so they keep working after the pixels are released, and the pointers and references
 * they return last until the next build.
 */
#include "platform/render/SpriteAtlas.h"

#include "platform/content/PictureRecipe.h"
#include "platform/render/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace nr::render {

namespace {

// Straight alpha, not multiplied into the colour. The default is transparent white rather than
// black, so a filtered edge does not turn dark.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 0;
};

// These wrappers share one convention the painters lean on: a distance is negative inside a shape.
// So min joins shapes, max intersects them, max with a negated distance cuts one out, and fabs(d)
// - w leaves a band of half width w along the outline.
float sdCircle(float x, float y, float r) {
    return sdf::circle(x, y, r);
}
float sdBox(float x, float y, float hw, float hh, float radius) {
    return sdf::box(x, y, hw, hh, radius);
}
float sdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
    return sdf::segment(x, y, ax, ay, bx, by, r);
}
float sdPolygon(float x, float y, std::initializer_list<Vec2> pts) {
    return sdf::polygon(x, y, pts.begin(), pts.size());
}
float fill(float d, float px) {
    return sdf::fill(d, px);
}

// Paints `top` over `base`.
Rgba over(Rgba base, Rgba top) {
    // What the top leaves uncovered lets the base through: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75. The colours are weighted the same way and divided by that sum, which keeps them
    // unmultiplied.
    float a = top.a + base.a * (1 - top.a);
    // Nothing covers this point; returning early avoids dividing by zero.
    if (a <= 0) return {1, 1, 1, 0};
    auto ch = [&](float t, float b) { return (t * top.a + b * base.a * (1 - top.a)) / a; };
    return {ch(top.r, base.r), ch(top.g, base.g), ch(top.b, base.b), a};
}
Rgba paint(float r, float g, float b, float coverage) {
    return {r, g, b, coverage};
}

using Painter = std::function<Rgba(float x, float y, float px)>;

// Holds its name as a bare pointer, so the string has to outlive the recipe. paint is called from
// several threads at once and must not change shared state.
struct Recipe {
    const char* name;
    int w, h;
    float border;  // nine-slice border in texels
    Painter paint;
};

Rgba white(float cov) {
    return {1, 1, 1, cov};
}

// Built on the first call and kept. The order in the list matters a little: pictures of equal
// height are packed in it.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> r = {
        {"white", 8, 8, 0, [](float, float, float) { return white(1); }},
        {"rounded", 96, 96, 40,
         [](float x, float y, float px) { return white(fill(sdBox(x, y, 1, 1, 0.8f), px)); }},
        {"button", 96, 96, 40,
         [](float x, float y, float px) {
             // A soft top light and a darker lower edge give the face some depth.
             float d = sdBox(x, y, 1, 1, 0.8f);
             // Brightness rises from 0.82 at the bottom (y = -1) to 1 at the top; y = 0 gives
             // 0.91.
             float shade = 0.82f + 0.18f * std::clamp((y + 1) * 0.5f, 0.0f, 1.0f);
             // A lighter band just inside the outline, for d from -0.09 to -0.03. It adds up to
             // 0.35, so the sum has to be capped at 1 on the next line.
             float rim = fill(std::fabs(d + 0.06f) - 0.03f, px) * 0.35f;
             float v = std::min(1.0f, shade + rim);
             return Rgba{v, v, v, fill(d, px)};
         }},
        {"panel", 96, 96, 40,
         [](float x, float y, float px) {
             float d = sdBox(x, y, 1, 1, 0.6f);
             float edge = fill(std::fabs(d + 0.04f) - 0.025f, px);
             // Where the edge band lies over the face the alpha becomes 0.5 + 0.92 * 0.5 = 0.96, a
             // little denser than the face's 0.92.
             return over(paint(1, 1, 1, fill(d, px) * 0.92f), paint(1, 1, 1, edge * 0.5f));
         }},
        {"frame", 96, 96, 40,
         [](float x, float y, float px) {
             // The line is centred on a box of half size 0.94 and reaches 0.06 to either side, so
             // its outer edge lands exactly on the sprite's border at 1.
             return white(fill(std::fabs(sdBox(x, y, 0.94f, 0.94f, 0.6f)) - 0.06f, px));
         }},
        {"circle", 128, 128, 0,
         [](float x, float y, float px) { return white(fill(sdCircle(x, y, 0.98f), px)); }},
        {"ring", 256, 256, 0,
         [](float x, float y, float px) {
             // Covers radii 0.71 to 0.97; ring_thin below covers 0.87 to 0.97, so both share the
             // outer edge.
             return white(fill(std::fabs(sdCircle(x, y, 0.84f)) - 0.13f, px));
         }},
        {"ring_thin", 256, 256, 0,
         [](float x, float y, float px) {
             return white(fill(std::fabs(sdCircle(x, y, 0.92f)) - 0.05f, px));
         }},
        {"knob", 128, 128, 0,
         [](float x, float y, float px) {
             float d = sdCircle(x, y, 0.96f);
             float v = 0.8f + 0.2f * std::clamp(y * 0.5f + 0.5f, 0.0f, 1.0f);
             return Rgba{v, v, v, fill(d, px)};
         }},
        {"joystick", 256, 256, 0,
         [](float x, float y, float px) {
             Rgba disc = paint(1, 1, 1, fill(sdCircle(x, y, 0.97f), px) * 0.28f);
             return over(disc, white(fill(std::fabs(sdCircle(x, y, 0.94f)) - 0.035f, px) * 0.8f));
         }},
        {"marker", 64, 64, 0,
         [](float x, float y, float px) {
             // The dark disc reaches 0.96 and the white one 0.72, which leaves a dark rim 0.24
             // wide.
             Rgba rim = paint(0.12f, 0.12f, 0.16f, fill(sdCircle(x, y, 0.96f), px));
             return over(rim, white(fill(sdCircle(x, y, 0.72f), px)));
         }},
        {"arrow", 64, 64, 0,
         [](float x, float y, float px) {
             // An arrowhead pointing up: two convex halves sharing the centre line.
             float left = sdPolygon(x, y, {{0, 0.95f}, {-0.75f, -0.8f}, {0, -0.4f}});
             float right = sdPolygon(x, y, {{0, 0.95f}, {0, -0.4f}, {0.75f, -0.8f}});
             float shape = std::min(left, right);
             // Taking 0.12 off the distance grows the shape by that much; the white arrow painted
             // over it leaves the rest as an outline.
             Rgba outline = paint(0.1f, 0.1f, 0.14f, fill(shape - 0.12f, px));
             return over(outline, white(fill(shape, px)));
         }},
        {"radar", 256, 256, 0,
         [](float x, float y, float px) {
             float r = std::sqrt(x * x + y * y);
             Rgba disc = paint(0.05f, 0.08f, 0.14f, fill(r - 0.98f, px) * 0.72f);
             // Distance to the nearer of two circles, at a third and two thirds of the radius. The
             // cross through the middle is made the same way from the two axes.
             float rings = std::min(std::fabs(r - 0.33f), std::fabs(r - 0.66f));
             float cross = std::min(std::fabs(x), std::fabs(y));
             float lines =
                 r < 0.98f ? std::max(fill(rings - 0.006f, px), fill(cross - 0.005f, px)) * 0.35f : 0.0f;
             Rgba withLines = over(disc, paint(0.5f, 0.9f, 1.0f, lines));
             return over(withLines, paint(0.6f, 0.9f, 1.0f, fill(std::fabs(r - 0.96f) - 0.02f, px) * 0.9f));
         }},
        {"star", 128, 128, 0,
         [](float x, float y, float px) {
             // Five points: the distance to the nearest of five thin triangles around the centre.
             float d = 1e9f;
             for (int k = 0; k < 5; ++k) {
                 // a points at the tip, the first one straight up, and b and c lie 36 degrees to
                 // either side, where the notches between two points are.
                 float a = kPi * 0.5f + float(k) * 2 * kPi / 5, b = a + kPi / 5, c = a - kPi / 5;
                 d = std::min(d, sdPolygon(x, y,
                                           {{std::cos(c) * 0.4f, std::sin(c) * 0.4f},
                                            {std::cos(a) * 0.98f, std::sin(a) * 0.98f},
                                            {std::cos(b) * 0.4f, std::sin(b) * 0.4f},
                                            {0, 0}}));
             }
             // The disc covers the seams where the five pieces meet at the centre, and being a
             // little wider than the notches at 0.4, it softens them.
             d = std::min(d, sdCircle(x, y, 0.42f));
             return white(fill(d, px));
         }},
        {"heart", 128, 128, 0,
         [](float x, float y, float px) {
             float d = std::min(sdCircle(x - 0.38f, y - 0.25f, 0.42f), sdCircle(x + 0.38f, y - 0.25f, 0.42f));
             d = std::min(d, sdPolygon(x, y, {{-0.78f, 0.12f}, {0, -0.9f}, {0.78f, 0.12f}, {0, 0.3f}}));
             return white(fill(d, px));
         }},
        {"pause", 128, 128, 0,
         [](float x, float y, float px) {
             return white(fill(
                 std::min(sdBox(x - 0.32f, y, 0.16f, 0.7f, 0.06f), sdBox(x + 0.32f, y, 0.16f, 0.7f, 0.06f)),
                 px));
         }},
        {"play", 128, 128, 0,
         [](float x, float y, float px) {
             return white(fill(sdPolygon(x, y, {{-0.5f, -0.75f}, {0.8f, 0}, {-0.5f, 0.75f}}) - 0.04f, px));
         }},
        {"home", 128, 128, 0,
         [](float x, float y, float px) {
             float roof = sdPolygon(x, y, {{-0.9f, 0.05f}, {0.9f, 0.05f}, {0, 0.85f}});
             // The walls reach from y = -0.85 to 0.05, where the roof's base lies, so the two join
             // without a gap. The door starts at -0.86, just below the walls, so no sliver is left
             // under it.
             float house = sdBox(x, y + 0.4f, 0.6f, 0.45f, 0.02f);
             float door = sdBox(x, y + 0.58f, 0.17f, 0.28f, 0.02f);
             return white(fill(std::max(std::min(roof, house), -door), px));
         }},
        {"restart", 128, 128, 0,
         [](float x, float y, float px) {
             float a = std::atan2(y, x);
             float ring = std::fabs(sdCircle(x, y, 0.6f)) - 0.13f;
             // Angles from about 52 to 97 degrees. Raising the distance to at least 0.2 puts these
             // points well outside the ring, whose line is then missing there.
             if (a > 0.9f && a < 1.7f) ring = std::max(ring, 0.2f);  // the gap the arrow points into
             float head = sdPolygon(x, y, {{0.05f, 0.95f}, {0.05f, 0.25f}, {0.55f, 0.6f}});
             return white(fill(std::min(ring, head), px));
         }},
        {"close", 128, 128, 0,
         [](float x, float y, float px) {
             float d = std::min(sdSegment(x, y, -0.6f, -0.6f, 0.6f, 0.6f, 0.14f),
                                sdSegment(x, y, -0.6f, 0.6f, 0.6f, -0.6f, 0.14f));
             return white(fill(d, px));
         }},
        {"check", 128, 128, 0,
         [](float x, float y, float px) {
             float d = std::min(sdSegment(x, y, -0.65f, 0.0f, -0.2f, -0.5f, 0.14f),
                                sdSegment(x, y, -0.2f, -0.5f, 0.7f, 0.55f, 0.14f));
             return white(fill(d, px));
         }},
        {"cross", 128, 128, 0,
         [](float x, float y, float px) {
             return white(
                 fill(std::min(sdBox(x, y, 0.26f, 0.85f, 0.06f), sdBox(x, y, 0.85f, 0.26f, 0.06f)), px));
         }},
        {"gear", 128, 128, 0,
         [](float x, float y, float px) {
             float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
             // cos(8a) is above 0.2 eight times round the circle, which makes eight teeth reaching
             // 0.88, with gaps at 0.72 between them. The second term of the max below cuts the
             // hole of radius 0.3.
             float teeth = 0.72f + 0.16f * (std::cos(a * 8) > 0.2f ? 1.0f : 0.0f);
             float d = std::max(r - teeth, -(r - 0.3f));
             return white(fill(d, px));
         }},
        {"sound", 128, 128, 0,
         [](float x, float y, float px) {
             float body = std::min(
                 sdBox(x + 0.5f, y, 0.18f, 0.25f, 0.03f),
                 sdPolygon(x, y, {{-0.4f, -0.25f}, {0.05f, -0.65f}, {0.05f, 0.65f}, {-0.4f, 0.25f}}));
             // A circle's band round the speaker's mouth, kept only to the right of x = 0.3; the
             // wider one starts at 0.45.
             float wave = std::max(std::fabs(sdCircle(x - 0.05f, y, 0.55f)) - 0.07f, -(x - 0.3f));
             float wave2 = std::max(std::fabs(sdCircle(x - 0.05f, y, 0.85f)) - 0.07f, -(x - 0.45f));
             return white(fill(std::min(body, std::min(wave, wave2)), px));
         }},
        {"mute", 128, 128, 0,
         [](float x, float y, float px) {
             float body = std::min(
                 sdBox(x + 0.5f, y, 0.18f, 0.25f, 0.03f),
                 sdPolygon(x, y, {{-0.4f, -0.25f}, {0.05f, -0.65f}, {0.05f, 0.65f}, {-0.4f, 0.25f}}));
             float cross = std::min(sdSegment(x, y, 0.35f, -0.3f, 0.85f, 0.3f, 0.09f),
                                    sdSegment(x, y, 0.35f, 0.3f, 0.85f, -0.3f, 0.09f));
             return white(fill(std::min(body, cross), px));
         }},
        {"clock", 128, 128, 0,
         [](float x, float y, float px) {
             float ring = std::fabs(sdCircle(x, y, 0.8f)) - 0.1f;
             float hands =
                 std::min(sdSegment(x, y, 0, 0, 0, 0.55f, 0.08f), sdSegment(x, y, 0, 0, 0.38f, -0.1f, 0.08f));
             return white(fill(std::min(ring, hands), px));
         }},
        {"pedal_gas", 128, 160, 0,
         [](float x, float y, float px) {
             // A tall pedal with grip ridges and an arrow pointing forward.
             float body = sdBox(x, y, 0.72f, 1.18f, 0.3f);
             Rgba out = over(paint(0.1f, 0.1f, 0.14f, fill(body - 0.06f, px)), white(fill(body, px)));
             // A ridge 0.1 thick repeats every 0.36. Adding 2 keeps the argument positive down to
             // y = -1.25, since fmod takes the sign of its first operand and the pattern would
             // break at zero. The max below confines the ridges to a box under the arrow.
             float ridges = std::fabs(std::fmod(y + 2.0f, 0.36f) - 0.18f) - 0.05f;
             ridges = std::max(ridges, sdBox(x, y + 0.25f, 0.5f, 0.6f, 0.05f));
             out = over(out, paint(0.7f, 0.7f, 0.72f, fill(ridges, px)));
             float arrow = sdPolygon(x, y, {{-0.35f, 0.55f}, {0.35f, 0.55f}, {0, 0.95f}});
             return over(out, paint(0.15f, 0.15f, 0.18f, fill(arrow, px)));
         }},
        {"pedal_brake", 160, 128, 0,
         [](float x, float y, float px) {
             float body = sdBox(x, y, 1.18f, 0.72f, 0.3f);
             Rgba out = over(paint(0.1f, 0.1f, 0.14f, fill(body - 0.06f, px)), white(fill(body, px)));
             float ridges = std::fabs(std::fmod(x + 2.0f, 0.36f) - 0.18f) - 0.05f;
             ridges = std::max(ridges, sdBox(x, y, 0.85f, 0.45f, 0.05f));
             return over(out, paint(0.7f, 0.7f, 0.72f, fill(ridges, px)));
         }},
        {"wave", 128, 128, 0,
         [](float x, float y, float px) {
             float d = 1e9f;
             for (int k = -1; k <= 1; ++k) {
                 float yy = y - float(k) * 0.45f - 0.12f * std::sin(x * 5.0f);
                 d = std::min(d, std::max(std::fabs(yy) - 0.08f, std::fabs(x) - 0.85f));
             }
             return white(fill(d, px));
         }},
        {"glow", 128, 128, 0,
         [](float x, float y, float) {
             float r2 = x * x + y * y;
             // Squared on return, the falloff reaches zero at the rim with no visible edge;
             // halfway out the alpha is 0.75 * 0.75 = 0.56.
             float a = std::max(0.0f, 1 - r2);
             return white(a * a);
         }},
    };
    return r;
}

}  // namespace

void SpriteAtlas::build(const std::string& pictureDir) {
    size_ = 1024;
    // Zero is transparent, so the padding and the unused rows need no painting.
    pixels_.assign(size_t(size_) * size_t(size_) * 4, 0);
    sprites_.clear();
    // The game's own pictures come from its content; one of an engine picture's name takes its place.
    problems_.clear();
    std::vector<PictureRecipe> content = PictureRecipe::loadAll(pictureDir, problems_);
    std::vector<Recipe> own;
    own.reserve(content.size());
    // The recipes made here point into content, both for the name and for the painter's p. content
    // must stay alive and unchanged until the painting below is done.
    for (const PictureRecipe& p : content)
        own.push_back({p.name.c_str(), p.width, p.height, p.border, [&p](float x, float y, float px) {
                           float c[4];
                           p.paint(x, y, px, c);
                           return Rgba{c[0], c[1], c[2], c[3]};
                       }});
    // Shelf packing, tallest first; a texel of padding keeps neighbours from bleeding into each other.
    std::vector<const Recipe*> order;
    // The content's pictures go in first, and the stable sort keeps them ahead of built-in ones of
    // the same height, so they get their place first.
    for (const Recipe& r : own) order.push_back(&r);
    for (const Recipe& r : recipes())
        if (std::none_of(own.begin(), own.end(),
                         [&](const Recipe& o) { return std::string_view(o.name) == r.name; }))
            order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const Recipe* a, const Recipe* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    const int pad = 2;
    std::vector<const Recipe*> placed;
    for (const Recipe* r : order) {
        // Starts a new shelf below the tallest picture of this one. Pictures 256 wide take 258
        // texels each: three fit, and the fourth would end at 1032, so it begins the next shelf.
        if (x + r->w + pad > size_) x = 0, y += shelf + pad, shelf = 0;
        // Packing stops at the first picture that finds no room, and the message names it and all
        // that come after it in the order.
        if (y + r->h > size_) {
            // Said, not silent: a picture left out shows as the panel in its place.
            std::string out;
            for (auto it = std::find(order.begin(), order.end(), r); it != order.end(); ++it)
                out += std::string(out.empty() ? "" : ", ") + (*it)->name;
            problems_.push_back("pictures: the atlas is full; left out: " + out);
            break;
        }
        Sprite s{r->name, x, y, r->w, r->h, r->border};
        const float inv = 1.0f / float(size_);
        if (s.name == "white") {
            // Sampled at its centre only, so flat quads never pick up a filtered edge.
            s.u0 = s.u1 = (float(x) + 4) * inv;
            s.v0 = s.v1 = (float(y) + 4) * inv;
        } else {
            // v0 belongs to the top row, since the atlas is stored from the top down.
            s.u0 = float(x) * inv, s.v0 = float(y) * inv;
            s.u1 = float(x + r->w) * inv, s.v1 = float(y + r->h) * inv;
        }
        // sprites_ and placed grow together: the same index means the same picture, which the
        // painting loop relies on.
        sprites_.push_back(s);
        placed.push_back(r);
        x += r->w + pad;
        shelf = std::max(shelf, r->h);
    }
    // Each picture paints its own texels, so they can be painted side by side.
    parallelFor(int(placed.size()), [&](int k) {
        const Recipe* r = placed[size_t(k)];
        const Sprite& s = sprites_[size_t(k)];
        // The size of a texel in sprite units, 2 / 128 = 0.0156 for a picture 128 wide; the
        // painters use it as the width of their soft edges.
        const float px = 2.0f / float(std::min(r->w, r->h));
        for (int j = 0; j < r->h; ++j) {
            for (int i = 0; i < r->w; ++i) {
                // Sprite units: the shorter side spans -1..1, y up.
                float sx = (float(i) + 0.5f - float(r->w) * 0.5f) * px;
                // Rows count down while sprite y points up, hence the flipped sign. With the half
                // texel for its centre, row 0 of a picture 128 high is at 63.5 * 0.0156 = 0.992.
                float sy = (float(r->h) * 0.5f - float(j) - 0.5f) * px;
                Rgba c = r->paint(sx, sy, px);
                uint8_t* p = &pixels_[(size_t(s.y + j) * size_t(size_) + size_t(s.x + i)) * 4];
                // Adding a half rounds to the nearest step: 0.5 becomes 128.
                auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
                p[0] = b(c.r), p[1] = b(c.g), p[2] = b(c.b), p[3] = b(c.a);
            }
        }
    });
}

namespace {

// Names the scenes use for pictures the atlas draws under another name.
std::string_view alias(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"dim", "white"},       {"fade", "white"},       {"disc", "circle"},      {"stick_base", "joystick"},
        {"stick_knob", "knob"}, {"bar_fill", "rounded"}, {"bar_back", "rounded"},
    };
    // One step only: the name found is not looked up in the table again.
    for (auto [from, to] : table)
        if (name == from) return to;
    return name;
}

}  // namespace

const Sprite* SpriteAtlas::lookup(std::string_view name) const {
    std::string_view want = name.empty() ? std::string_view("white") : name;
    // The prefix goes before the alias is applied, so the table holds bare names: "ui_stick_knob"
    // becomes "stick_knob" and then "knob".
    if (want.substr(0, 3) == "ui_") want.remove_prefix(3);
    want = alias(want);
    for (const Sprite& s : sprites_)
        if (s.name == want) return &s;
    return nullptr;
}

int SpriteAtlas::usedHeight() const {
    int h = 0;
    // Shelves hold pictures of different heights, so the last one placed need not reach lowest;
    // all of them are checked. The sum may pass the edge by the padding, hence the min below.
    for (const Sprite& s : sprites_) h = std::max(h, s.y + s.h + 2);  // with the padding below
    return std::min(h, size_);
}

bool SpriteAtlas::has(std::string_view name) const {
    return lookup(name) != nullptr;
}

const Sprite& SpriteAtlas::find(std::string_view name) const {
    // Returned while nothing has been built, so a caller always gets a valid reference, then one
    // of zero size.
    static const Sprite none;
    if (const Sprite* s = lookup(name)) return *s;
    if (const Sprite* s = lookup("rounded")) return *s;
    return sprites_.empty() ? none : sprites_.front();
}

}  // namespace nr::render
