/*
 * Turns rectangles, sprites and glyphs into a vertex list, an index list and a list of commands,
 * each covering a run of indices that sample one texture. Straight-edged shapes end in quad or
 * image, which add four vertices and two triangles; the round fill builds its own fan. All of them
 * pass through triangle, the one place that opens commands, so a chosen texture or a pending cut
 * takes effect at the next triangle and not when it is set.
 */
#include "platform/render/Batch2D.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

namespace {
uint8_t byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
}  // namespace

// The three lists must be emptied together: commands hold offsets into the indices, and these hold
// positions in the vertices.
void Batch2D::clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    texture_ = UiTexture::Atlas;
    cut_ = false;
}

// The returned index belongs to a command that exists only once another triangle arrives. Two cuts
// with nothing drawn between them return the same index and leave no empty command.
size_t Batch2D::cut() {
    cut_ = true;
    return commands_.size();
}

void Batch2D::useTexture(UiTexture t) {
    texture_ = t;
}

uint32_t Batch2D::vertex(float x, float y, float u, float v, Color c, float mode) {
    vertices_.push_back({x, y, u, v, byte(c.r), byte(c.g), byte(c.b), byte(c.a), mode});
    return uint32_t(vertices_.size() - 1);
}

void Batch2D::triangle(uint32_t a, uint32_t b, uint32_t c) {
    // Two atlas quads share one command of 12 indices; a minimap image after them opens another
    // with first = 12.
    if (commands_.empty() || commands_.back().texture != texture_ || cut_)
        commands_.push_back({texture_, uint32_t(indices_.size()), 0});
    cut_ = false;
    indices_.insert(indices_.end(), {a, b, c});
    commands_.back().count += 3;
}

void Batch2D::quad(const GuiRect& r, float u0, float v0, float u1, float v1, Color c, float mode) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    uint32_t a = vertex(r.x, r.y, u0, v0, c, mode);
    uint32_t b = vertex(r.x + r.w, r.y, u1, v0, c, mode);
    uint32_t d = vertex(r.x + r.w, r.y + r.h, u1, v1, c, mode);
    uint32_t e = vertex(r.x, r.y + r.h, u0, v1, c, mode);
    triangle(a, b, d);
    triangle(a, d, e);
}

void Batch2D::sprite(const GuiRect& r, const Sprite& s, Color c, float cornerPx) {
    if (s.border <= 0 || s.w <= 0) {
        quad(r, s.u0, s.v0, s.u1, s.v1, c);
        return;
    }
    float corner = cornerPx > 0 ? cornerPx : s.border;
    // A 10 pixel wide rectangle with 8 pixel corners gets 5 + 5; the middle column is then 0 wide
    // and quad drops it.
    corner = std::min({corner, r.w * 0.5f, r.h * 0.5f});
    // The border's share of the sprite's own size: 8 of 32 pixels take a quarter of the u range,
    // however large the corner is on screen.
    float bu = (s.u1 - s.u0) * s.border / float(s.w), bv = (s.v1 - s.v0) * s.border / float(s.h);
    const float xs[4] = {r.x, r.x + corner, r.x + r.w - corner, r.x + r.w};
    const float ys[4] = {r.y, r.y + corner, r.y + r.h - corner, r.y + r.h};
    const float us[4] = {s.u0, s.u0 + bu, s.u1 - bu, s.u1};
    const float vs[4] = {s.v0, s.v0 + bv, s.v1 - bv, s.v1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, us[i], vs[j], us[i + 1], vs[j + 1], c);
}

void Batch2D::filledSprite(const GuiRect& r, const Sprite& s, Color c, int method, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    if (method != 2 && s.border > 0) {
        // A nine-sliced bar grows with its rounded ends intact.
        GuiRect part = method == 0 ? GuiRect{r.x, r.y, r.w * amount, r.h}
                                   : GuiRect{r.x, r.y + r.h * (1 - amount), r.w, r.h * amount};
        // The radius comes from the full bar: 100 x 20 gives 10. At an amount of 0.1 the part is
        // 10 wide, and sprite lowers the corner to 5.
        sprite(part, s, c, std::min(r.w, r.h) * 0.5f);
        return;
    }
    // Rectangle and texture range shrink by the same share, so the picture is uncovered rather
    // than squeezed.
    if (method == 0) {  // horizontal, from the left
        quad({r.x, r.y, r.w * amount, r.h}, s.u0, s.v0, s.u0 + (s.u1 - s.u0) * amount, s.v1, c);
        return;
    }
    if (method == 1) {  // vertical, from the bottom
        float h = r.h * amount;
        quad({r.x, r.y + r.h - h, r.w, h}, s.u0, s.v1 - (s.v1 - s.v0) * amount, s.u1, s.v1, c);
        return;
    }
    // Round: a fan from the centre, clockwise from twelve o'clock, cut where the amount ends. Each
    // fan edge meets the rectangle's border, so the whole picture shows at an amount of 1.
    const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
    // Maps a share of a full turn to a border vertex. At 1/8, dx = 0.707 and dy = -0.707, so t =
    // 1.414 reaches (1, -1), the top right corner.
    auto at = [&](float turn) {
        float a = turn * 2 * kPi;
        float dx = std::sin(a), dy = -std::cos(a);
        float t = 1 / std::max(std::fabs(dx), std::fabs(dy));  // out to the square's edge
        float px = std::clamp(dx * t, -1.0f, 1.0f), py = std::clamp(dy * t, -1.0f, 1.0f);
        float u = (px + 1) * 0.5f, v = (py + 1) * 0.5f;
        return vertex(cx + px * r.w * 0.5f, cy + py * r.h * 0.5f, s.u0 + (s.u1 - s.u0) * u,
                      s.v0 + (s.v1 - s.v0) * v, c, 0);
    };
    uint32_t centre = vertex(cx, cy, (s.u0 + s.u1) * 0.5f, (s.v0 + s.v1) * 0.5f, c, 0);
    // Corners of the square lie at 1/8, 3/8, ...; split there so the fan follows the border exactly.
    float from = 0;
    uint32_t prev = at(0);
    const int steps = 48;
    // With 48 steps the corners fall on k = 6, 18, 30 and 42. The last step is shortened to end
    // exactly at the amount.
    for (int k = 1; k <= steps && from < amount; ++k) {
        float to = std::min(amount, float(k) / steps);
        uint32_t next = at(to);
        triangle(centre, prev, next);
        prev = next;
        from = to;
    }
}

void Batch2D::glyphs(const std::vector<PlacedGlyph>& g, Color c, float dx, float dy) {
    for (const PlacedGlyph& q : g)
        quad({q.x0 + dx, q.y0 + dy, q.x1 - q.x0, q.y1 - q.y0}, q.u0, q.v0, q.u1, q.v1, c, 1);
}

// Sets only the vertex mode; the command takes the texture last given to useTexture, so the caller
// must select it first.
void Batch2D::image(const GuiRect& r, const float uv[8], Color c) {
    if (r.w <= 0 || r.h <= 0) return;
    uint32_t a = vertex(r.x, r.y, uv[0], uv[1], c, 2);
    uint32_t b = vertex(r.x + r.w, r.y, uv[2], uv[3], c, 2);
    uint32_t d = vertex(r.x + r.w, r.y + r.h, uv[4], uv[5], c, 2);
    uint32_t e = vertex(r.x, r.y + r.h, uv[6], uv[7], c, 2);
    triangle(a, b, d);
    triangle(a, d, e);
}

}  // namespace nr::render
