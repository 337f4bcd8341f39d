#include "platform/ui/Canvas.h"

#include "platform/scene/ClassBuilder.h"

#include <cmath>

namespace nr {

float Canvas::scaleFactor(Vec2 screen) const {
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blended in log space, so that halving one side and doubling the other cancel out.
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lerpf(lw, lh, clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::canvasSize(Vec2 screen) const {
    return screen * (1.0f / scaleFactor(screen));
}

}  // namespace nr

using nr::Canvas;
NR_REGISTER(Canvas, c) {
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.field("sortingOrder", &Canvas::sortingOrder);
}
