#include "platform/ui/Canvas.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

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

namespace {

bool hittable(const SceneObject* o) {
    for (auto& c : o->components()) {
        if (!c->running()) continue;
        if (dynamic_cast<const PointerHandler*>(c.get()) || dynamic_cast<const Image*>(c.get())) return true;
    }
    return false;
}

void pick(const SceneObject* parent, const GuiRect& parentRect, Vec2 p, SceneObject*& hit) {
    for (SceneObject* ch : parent->children()) {
        if (!ch->activeInHierarchy()) continue;
        auto* r = ch->getComponent<UIRect>();
        GuiRect rect = r ? r->rectIn(parentRect) : parentRect;
        if (r && rect.contains(p) && hittable(ch)) hit = ch;
        pick(ch, rect, p, hit);
    }
}

}  // namespace

SceneObject* Canvas::widgetAt(Vec2 screenPoint, Vec2 screenSize) const {
    if (!object() || !object()->activeInHierarchy()) return nullptr;
    float s = scaleFactor(screenSize);
    Vec2 size = screenSize * (1.0f / s);
    SceneObject* hit = nullptr;
    pick(object(), {0, 0, size.x, size.y}, screenPoint * (1.0f / s), hit);
    return hit;
}

}  // namespace nr

using nr::Canvas;
NR_REGISTER(Canvas, c) {
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.field("sortingOrder", &Canvas::sortingOrder);
}
