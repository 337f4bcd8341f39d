#pragma once
// Where a widget sits inside its parent's rectangle (or the canvas): anchors and pivot as fractions of
// the parent, (0, 0) bottom left to (1, 1) top right; size and position in canvas units, y up.
// Anchors that coincide give a fixed-size widget placed at that point; anchors apart stretch it, and
// sizeDelta is then what it has more than the anchored area. The object's local scale (x, y) scales the
// rectangle about its pivot, as drawn and as the pointer finds it.

#include "platform/scene/Component.h"
#include "platform/ui/GuiRect.h"

namespace nr {

class UIRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};

    /// This rectangle inside a parent rectangle (both top-left origin, y down).
    GuiRect rectIn(const GuiRect& parent) const;
    /// In canvas units, for a canvas of this size, through the rectangles of the parents up to the
    /// nearest canvas (parents without a UIRect pass their parent's rectangle on).
    GuiRect canvasRect(Vec2 canvasSize) const;
    /// In screen pixels, for a screen of this size, scaled as the nearest canvas says.
    GuiRect screenRect(Vec2 screenSize) const;
};

}  // namespace nr
