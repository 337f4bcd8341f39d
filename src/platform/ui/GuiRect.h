#pragma once
// A rectangle on the screen: x, y of the top-left corner, width and height, in pixels.

#include "platform/math/Math.h"

namespace nr {

struct GuiRect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const GuiRect&, const GuiRect&) = default;
    /// Edges included on the top-left, excluded on the bottom-right, so neighbours do not overlap.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    GuiRect scaled(float s) const { return {x * s, y * s, w * s, h * s}; }
};

}  // namespace nr
