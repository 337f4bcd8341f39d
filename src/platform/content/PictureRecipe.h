#pragma once
// Picture recipes: a UI picture described as layered shapes (content/pictures/NAME.json) and drawn into
// the sprite atlas at start-up, so that a game's own art — its logo, coins, locks — lives with its
// content and not in the engine.
//
//   {"size": [128, 128], "layers": [
//      {"shape": "circle", "radius": 0.96, "color": [0.75, 0.5, 0.05]},
//      {"union": [{"shape": "box", "half": [0.12, 0.42], "round": 0.05},
//                 {"shape": "box", "half": [0.42, 0.12], "round": 0.05}], "color": "#FFF299"}]}
//
// A picture spans -1..1 on its shorter side, y up. Shapes: circle (radius), box (half, round), polygon
// (points: a convex outline, counter-clockwise) and segment (from, to, width), each placed at "at"
// (default the centre); a shape can keep only what lies "above" or "below" a height, widen by "grow" or
// keep only a band "ring" wide round its outline. A layer is one shape (its keys beside the layer's) or
// the "union" of several, less the union of its "minus" shapes, with the same "above", "below", "grow"
// and "ring" for the whole; painted in "color" — or "gradient": {"from": y0, "to": y1, "colors": [c0,
// c1]} — times "opacity", over the layers before it; "soft" fades its edge over that width (glows and
// washes that are stretched over the screen). Pictures meant to take their image's tint are white.
// "border" (texels) makes a picture nine-sliced.

#include "platform/math/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace nr {

/// Signed distances in picture units (negative inside), and the coverage of one.
namespace sdf {
float circle(float x, float y, float r);
float box(float x, float y, float hw, float hh, float radius);
float segment(float x, float y, float ax, float ay, float bx, float by, float r);
/// A convex polygon, counter-clockwise (y up).
float polygon(float x, float y, const Vec2* points, size_t n);
/// Coverage of a texel at distance d, `px` units per texel.
float fill(float d, float px);
}  // namespace sdf

enum class PictureShape : uint8_t { Circle, Box, Polygon, Segment };

struct ShapeEdit {
    float above = -1e9f, below = 1e9f;  // keeps y between them
    float grow = 0;
    float ring = 0;  // > 0: the band this wide round the outline
};

struct PictureShapeSpec {
    PictureShape shape = PictureShape::Circle;
    Vec2 at{0, 0};
    float radius = 1;
    Vec2 half{1, 1};
    float round = 0;
    std::vector<Vec2> points;
    Vec2 from{0, 0}, to{0, 0};
    float width = 0.1f;
    ShapeEdit edit;

    /// Signed distance from (x, y) to the shape, in picture units (negative inside).
    float distance(float x, float y) const;
};

struct PictureLayer {
    std::vector<PictureShapeSpec> shapes, minus;
    ShapeEdit edit;
    Color color = Color::white();
    bool gradient = false;
    float from = -1, to = 1;
    Color top = Color::white();  // the gradient's colour at `to` (`color` is at `from`)
    float opacity = 1;
    float outline = 0;  // > 0: painted this much wider in outlineColor beneath
    float soft = 0;     // > 0: the edge fades over this width, half inside and half outside
    Color outlineColor = Color::black();

    float distance(float x, float y) const;
    Color colorAt(float y) const;
};

struct PictureRecipe {
    std::string name;
    int width = 128, height = 128;
    float border = 0;
    std::vector<PictureLayer> layers;

    /// Reads a recipe; nullopt with `error` naming the key when it does not fit.
    static std::optional<PictureRecipe> fromJson(const nlohmann::json& j, std::string& error);
    /// Every recipe of `dir` (named after their files unless they say otherwise), in file order;
    /// a file that cannot be read or does not fit is left out with its message in `errors`.
    static std::vector<PictureRecipe> loadAll(const std::string& dir, std::vector<std::string>& errors);
    /// The colour (straight alpha) at (x, y), `px` picture units per texel.
    void paint(float x, float y, float px, float rgba[4]) const;
};

}  // namespace nr
