#pragma once
// The root of a tree of widgets. Layout is done in canvas units: the screen is scaled so that the
// reference resolution fits, matching its width (matchWidthOrHeight 0), its height (1) or a blend in
// between, so a phone-shaped and a desktop window both show the same layout. The window draws it;
// CanvasHitTest finds what a press on it reaches.

#include "platform/scene/Component.h"
#include "platform/ui/GuiRect.h"

namespace nr {

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // higher canvases draw on top

    /// Screen pixels per canvas unit on a screen of this size.
    float scaleFactor(Vec2 screenSize) const;
    /// The canvas size in canvas units on a screen of this size.
    Vec2 canvasSize(Vec2 screenSize) const;
};

}  // namespace nr
