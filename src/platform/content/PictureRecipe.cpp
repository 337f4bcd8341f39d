/*
 * Turns JSON picture recipes into layers of signed-distance shapes and works out their colour at
 * any point. Loading runs from a directory through fromJson to parse, which reads layers, then
 * their shapes, with one context that tracks the path for messages; an exception on the way
 * becomes the error text. Painting runs the other way: paint asks each layer for a distance, the
 * layer combines those of its shapes, and the result becomes a coverage blended over the layers
 * before it. Parsing puts values in the ranges that the painting code divides by or compares
 * against, so the two halves have to change together.
 */
#include "platform/content/PictureRecipe.h"

#include "platform/content/ContentPath.h"
#include "platform/content/FileLoadContext.h"
#include "platform/content/JsonFields.h"
#include "platform/scene/EnumField.h"
#include "platform/scene/FieldTraits.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace nr {

using nlohmann::json;

namespace sdf {

float circle(float x, float y, float r) {
    return std::sqrt(x * x + y * y) - r;
}

// `radius` first pulls the edges inwards and the last subtraction pushes them out again, so
// rounding never changes the outer half sizes. The square root measures points outside the inner
// box, the min term gives a negative depth inside it. With hw = hh = 1 and radius 0.2, the point
// (1, 0) has qx = 0.2 and qy = -0.8, giving 0.2 + 0 - 0.2 = 0: exactly on the edge.
float box(float x, float y, float hw, float hh, float radius) {
    const float qx = std::fabs(x) - hw + radius, qy = std::fabs(y) - hh + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Where the nearest point lies between a (0) and b (1); clamping it to the ends gives round
    // caps. The tiny floor avoids 0/0 when both ends coincide: t is then 0 and the shape is a
    // circle of radius r at a.
    const float t = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-12f), 0.0f, 1.0f);
    const float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey) - r;
}

// Takes the largest of the distances to the edge lines, which is only right for a convex outline.
// Past a corner this is less than the true distance, so a polygon widened by "grow" keeps sharp
// corners.
float polygon(float x, float y, const Vec2* p, size_t n) {
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n];
        // The edge turned a quarter clockwise, which points outwards on a counter-clockwise
        // outline: the bottom edge (0,0) to (1,0) gives (0,-1). Clockwise points would turn inside
        // and outside round.
        const float nx = b.y - a.y, ny = -(b.x - a.x);
        const float len = std::max(std::sqrt(nx * nx + ny * ny), 1e-12f);
        d = std::max(d, ((x - a.x) * nx + (y - a.y) * ny) / len);
    }
    return d;
}

// A linear ramp one texel wide and centred on the edge: d = 0 gives 0.5, half a texel inside gives
// 1, half a texel outside gives 0.
float fill(float d, float px) {
    return std::clamp(0.5f - d / px, 0.0f, 1.0f);
}

}  // namespace sdf

namespace {

// Must stay in the order of PictureShape, as readShape casts the index found here straight to the
// enum.
constexpr std::string_view kShapeNames[] = {"circle", "box", "polygon", "segment"};

// Shared by the shapes of a union and by layers, because a layer of one shape carries that shape's
// keys beside its own.
#define NR_SHAPE_KEYS                                                                                    \
    "shape", "at", "radius", "half", "round", "points", "from", "to", "width", "above", "below", "grow", \
        "ring"

// The order matters: the ring is made first, grow then widens that band on both its sides, and the
// height cuts come last so that grow does not move them. The band reaches `ring` to either side of
// the outline: d = -0.3 with ring 0.1 and grow 0.05 gives 0.3 - 0.1 - 0.05 = 0.15, outside.
float edited(float d, float y, const ShapeEdit& e) {
    if (e.ring > 0) d = std::fabs(d) - e.ring;
    d -= e.grow;
    return std::max({d, e.above - y, y - e.below});
}

void readEdit(ShapeEdit& e, const JsonFields& f, LoadContext& ctx) {
    f.read("above", e.above);
    f.read("below", e.below);
    f.read("grow", e.grow);
    // 0 is the default and stands for no ring, so a ring that is given has to be larger.
    if (f.read("ring", e.ring) && !(e.ring > 0)) ctx.fail("ring must be above 0");
}

// "shape" is read first because it decides which of the other keys are looked at. `f` may be a
// union member's fields or the whole layer's.
PictureShapeSpec readShape(const JsonFields& f, LoadContext& ctx) {
    PictureShapeSpec s;
    f.with("shape", [&](const json& v) { s.shape = PictureShape(loadEnumIndex(v, ctx, kShapeNames)); });
    f.read("at", s.at);
    readEdit(s.edit, f, ctx);
    auto positive = [&](const char* key, float& v) {
        if (f.read(key, v) && !(v > 0)) ctx.fail(fmt::format("{} must be above 0", key));
    };
    switch (s.shape) {
        case PictureShape::Circle:
            positive("radius", s.radius);
            break;
        case PictureShape::Box:
            f.read("half", s.half);
            f.read("round", s.round);
            if (!(s.half.x > 0 && s.half.y > 0)) ctx.fail("a box's half sizes must be above 0");
            // The rounding cannot exceed the smaller half size: half [0.1, 0.4] with round 0.3
            // becomes 0.1. It comes after the check above because std::clamp needs its upper bound
            // to be no lower than 0.
            s.round = std::clamp(s.round, 0.0f, std::min(s.half.x, s.half.y));
            break;
        case PictureShape::Polygon:
            f.with("points", [&](const json& v) {
                if (!v.is_array() || v.size() < 3)
                    ctx.fail("expected \"points\" as a list of at least three [x, y]");
                for (const json& p : v) {
                    Vec2 q;
                    FieldTraits<Vec2>::load(q, p, ctx);
                    s.points.push_back(q);
                }
            });
            // Catches a polygon without the key, for which the callback above adds no points.
            if (s.points.size() < 3) ctx.fail("a polygon needs \"points\"");
            break;
        case PictureShape::Segment:
            f.read("from", s.from);
            f.read("to", s.to);
            positive("width", s.width);
            break;
    }
    return s;
}

// Reads both "union" and "minus"; `key` only serves the message. The index is pushed on the path
// around each shape so that an error tells which one it was.
std::vector<PictureShapeSpec> readUnion(const json& v, LoadContext& ctx, const char* key) {
    if (!v.is_array() || v.empty())
        ctx.fail(fmt::format("expected \"{}\" as a non-empty list of shapes", key));
    std::vector<PictureShapeSpec> out;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.pushPath(fmt::format("[{}]", i));
        JsonFields sf(v[i], ctx, "a shape", {NR_SHAPE_KEYS});
        out.push_back(readShape(sf, ctx));
        ctx.popPath();
    }
    return out;
}

PictureLayer readLayer(const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a layer",
                 {NR_SHAPE_KEYS, "union", "minus", "color", "gradient", "opacity", "outline", "soft"});
    PictureLayer l;
    if (f.get("union")) {
        if (f.get("shape")) ctx.fail("a layer has either a \"shape\" or a \"union\" of shapes");
        f.with("union", [&](const json& v) { l.shapes = readUnion(v, ctx, "union"); });
        // With a union the edit keys act on the combined outline. For a single shape readShape
        // stores them in the shape and the layer's own edit stays at its defaults, so they are not
        // applied twice.
        readEdit(l.edit, f, ctx);
    } else {
        if (!f.get("shape")) ctx.fail("a layer needs a \"shape\" or a \"union\" of shapes");
        l.shapes.push_back(readShape(f, ctx));
    }
    f.with("minus", [&](const json& v) { l.minus = readUnion(v, ctx, "minus"); });
    f.read("color", l.color);
    // Comes after "color" because the first gradient colour is stored in the same field and
    // replaces it.
    f.with("gradient", [&](const json& v) {
        JsonFields g(v, ctx, "a gradient", {"from", "to", "colors"});
        g.read("from", l.from);
        g.read("to", l.to);
        const json& colors = g.require("colors");
        if (!colors.is_array() || colors.size() != 2) ctx.fail("expected \"colors\" as two colours");
        FieldTraits<Color>::load(l.color, colors[0], ctx);
        FieldTraits<Color>::load(l.top, colors[1], ctx);
        // Being strictly greater also keeps the division by (to - from) in colorAt away from zero.
        if (!(l.to > l.from)) ctx.fail("a gradient goes up: \"to\" must be above \"from\"");
        l.gradient = true;
    });
    if (f.read("opacity", l.opacity) && (l.opacity < 0 || l.opacity > 1))
        ctx.fail("opacity must be within 0..1");
    if (f.read("soft", l.soft) && !(l.soft > 0)) ctx.fail("soft must be above 0");
    f.with("outline", [&](const json& v) {
        JsonFields o(v, ctx, "an outline", {"width", "color"});
        if (!o.read("width", l.outline) || !(l.outline > 0)) ctx.fail("an outline needs a \"width\" above 0");
        o.read("color", l.outlineColor);
    });
    return l;
}

PictureRecipe parse(const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a picture recipe", {"name", "size", "border", "layers"});
    PictureRecipe r;
    f.read("name", r.name);
    f.with("size", [&](const json& v) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
            ctx.fail("expected \"size\" as [width, height] in texels");
        r.width = v[0].get<int>(), r.height = v[1].get<int>();
        if (r.width < 4 || r.height < 4 || r.width > 512 || r.height > 512)
            ctx.fail("a picture is 4 to 512 texels on a side");
    });
    // Has to follow "size", since the limit comes from the sides just read: a 128 by 64 picture
    // allows a border of up to 32.
    if (f.read("border", r.border) && (r.border < 0 || 2 * r.border > float(std::min(r.width, r.height))))
        ctx.fail("the border must fit twice across the picture");
    const json& layers = f.require("layers");
    if (!layers.is_array() || layers.empty()) ctx.fail("expected \"layers\" as a non-empty list");
    for (size_t i = 0; i < layers.size(); ++i) {
        ctx.pushPath(fmt::format(".layers[{}]", i));
        r.layers.push_back(readLayer(layers[i], ctx));
        ctx.popPath();
    }
    return r;
}

#undef NR_SHAPE_KEYS

}  // namespace

// "at" moves the shape, and polygon points and segment ends count from it. The edit gets the
// unmoved y, so "above" and "below" are heights in the picture, not in the shape.
float PictureShapeSpec::distance(float x, float y) const {
    const float lx = x - at.x, ly = y - at.y;
    float d = 0;
    switch (shape) {
        case PictureShape::Circle:
            d = sdf::circle(lx, ly, radius);
            break;
        case PictureShape::Box:
            d = sdf::box(lx, ly, half.x, half.y, round);
            break;
        case PictureShape::Polygon:
            d = sdf::polygon(lx, ly, points.data(), points.size());
            break;
        case PictureShape::Segment:
            d = sdf::segment(lx, ly, from.x, from.y, to.x, to.y, width * 0.5f);
            break;
    }
    return edited(d, y, edit);
}

float PictureLayer::distance(float x, float y) const {
    float d = 1e9f;
    for (const PictureShapeSpec& s : shapes) d = std::min(d, s.distance(x, y));
    for (const PictureShapeSpec& s : minus) d = std::max(d, -s.distance(x, y));
    return edited(d, y, edit);
}

Color PictureLayer::colorAt(float y) const {
    if (!gradient) return color;
    const float t = std::clamp((y - from) / (to - from), 0.0f, 1.0f);
    return {color.r + (top.r - color.r) * t, color.g + (top.g - color.g) * t, color.b + (top.b - color.b) * t,
            color.a + (top.a - color.a) * t};
}

void PictureRecipe::paint(float x, float y, float px, float out[4]) const {
    float r = 1, g = 1, b = 1, a = 0;
    auto over = [&](Color c, float coverage) {
        const float ta = coverage * c.a;
        const float na = ta + a * (1 - ta);
        // Nothing is painted here yet, and going on would divide by zero.
        if (na <= 0) return;
        auto ch = [&](float top, float base) { return (top * ta + base * a * (1 - ta)) / na; };
        // Alpha has to be assigned last: ch still reads the old `a` for all three channels.
        r = ch(c.r, r), g = ch(c.g, g), b = ch(c.b, b), a = na;
    };
    for (const PictureLayer& l : layers) {
        const float d = l.distance(x, y);
        // A soft edge fades smoothly over its width, however far the picture is stretched.
        auto cover = [&](float dist) {
            // A softness of a texel or less uses the one-texel ramp, which keeps the edge
            // antialiased and avoids dividing by a zero `soft`.
            if (!(l.soft > px)) return sdf::fill(dist, px);
            const float t = std::clamp(0.5f - dist / l.soft, 0.0f, 1.0f);
            return t * t * (3 - 2 * t);
        };
        // The outline is the whole widened shape, not just a rim, and goes down first so that the
        // fill covers its middle. Under a translucent fill it shows through.
        if (l.outline > 0) over(l.outlineColor, cover(d - l.outline) * l.opacity);
        over(l.colorAt(y), cover(d) * l.opacity);
    }
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

// `error` is written only on failure. The context is local, so path entries left behind by an
// exception end with the call.
std::optional<PictureRecipe> PictureRecipe::fromJson(const json& j, std::string& error) {
    FileLoadContext ctx;
    try {
        return parse(j, ctx);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::vector<PictureRecipe> PictureRecipe::loadAll(const std::string& dir, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<PictureRecipe> out;
    std::error_code ec;
    // A missing directory is not an error: it gives an empty list and adds no message.
    if (dir.empty() || !fs::is_directory(dir, ec)) return out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no guaranteed order; sorting makes the result the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string error;
        std::optional<json> j = readJsonFile(f, error);
        std::optional<PictureRecipe> r;
        if (j) r = fromJson(*j, error);
        if (!r) {
            errors.push_back(fmt::format("pictures/{}: {}", f.filename().string(), error));
            continue;
        }
        if (r->name.empty()) r->name = f.stem().string();
        out.push_back(std::move(*r));
    }
    return out;
}

}  // namespace nr
