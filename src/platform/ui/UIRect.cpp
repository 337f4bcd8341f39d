/*
 * Works out where a widget lies. screenRect turns the screen size into canvas units, canvasRect
 * applies the rectangles from the outermost parent inwards through rectIn, and the result is
 * scaled back to pixels.
 */
#include "platform/ui/UIRect.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Canvas.h"

#include <vector>

namespace nr {

GuiRect UIRect::rectIn(const GuiRect& parent) const {
    // Worked out with y up from the parent's bottom-left corner, then turned to y down.
    float ax0 = anchorMin.x * parent.w, ax1 = anchorMax.x * parent.w;
    float ay0 = anchorMin.y * parent.h, ay1 = anchorMax.y * parent.h;
    float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
    // The object's scale grows or shrinks the rectangle about its pivot (a pulsing button).
    if (const SceneObject* o = object()) {
        Vec3 s = o->localScale();
        w *= s.x;
        h *= s.y;
    }
    // The pivot point comes from the anchored area and not from the scaled size, so scaling moves
    // the edges around it.
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    float left = px - pivot.x * w, bottom = py - pivot.y * h;
    // With the default anchors, pivot and size, no scaling, a parent 200 high and
    // anchoredPosition.y 20, the pivot is at 120 and the bottom at 70, so y is 200 - 70 - 100 = 30
    // below the parent's top.
    return {parent.x + left, parent.y + parent.h - bottom - h, w, h};
}

GuiRect UIRect::canvasRect(Vec2 canvasSize) const {
    std::vector<const UIRect*> chain;
    for (const SceneObject* o = object(); o; o = o->parent()) {
        // The canvas ends the walk before its own UIRect is looked at, since canvasSize already
        // stands for its rectangle.
        if (o->getComponent<Canvas>()) break;
        if (auto* r = o->getComponent<UIRect>()) chain.push_back(r);
    }
    GuiRect rect{0, 0, canvasSize.x, canvasSize.y};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = (*it)->rectIn(rect);
    return rect;
}

GuiRect UIRect::screenRect(Vec2 screenSize) const {
    const Canvas* canvas = object() ? object()->getComponentInParent<Canvas>() : nullptr;
    float s = canvas ? canvas->scaleFactor(screenSize) : 1.0f;
    return canvasRect(screenSize * (1.0f / s)).scaled(s);
}

}  // namespace nr

using nr::UIRect;
NR_REGISTER(UIRect, c) {
    c.field("anchorMin", &UIRect::anchorMin);
    c.field("anchorMax", &UIRect::anchorMax);
    c.field("pivot", &UIRect::pivot);
    c.field("sizeDelta", &UIRect::sizeDelta);
    c.field("anchoredPosition", &UIRect::anchoredPosition);
}
