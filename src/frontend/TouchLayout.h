#pragma once
// Sizes and sides the on-screen driving and walking controls as the player set them (touch size, left
// hand). It acts on the direct children of its object that hold an on-screen stick or a hold button
// (the stick, the pedals, the run and fly buttons): each such block is scaled about the screen corner it
// sits in, everything in it with it (sizes, places, text, the stick's reach), and mirrored left to right,
// so that the stick goes to the right and the pedals and buttons to the left, the most used ones still at
// the outer edge. Other blocks (the clock, the mini-map, the pause button) stay where they are, unless
// listed in `blocks` (plain buttons that sit beside the stick or the pedals, such as the free city's guns,
// must go with them). With allChildren, every child is such a block (a picture of the layout, on the
// controls screen).
//
// The design's values are read once, the first time it applies, and every later layout is worked out
// from them, so that going back gives the design exactly.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class UIRect;

class TouchLayout : public Behaviour {
  public:
    bool allChildren = false;
    /// Children of this object laid out with the controls though they hold neither a stick nor a hold
    /// button.
    std::vector<SceneObject*> blocks;
    /// Buttons that make a row by their meaning (turn left and right, weapon slots 1 to 4): mirrored, the
    /// listed siblings trade places so that the row still reads left to right.
    std::vector<SceneObject*> inOrder;

    void start() override;
    void lateUpdate() override;

    /// Applies the current control options now.
    void Apply();

  private:
    struct RectDesign {
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    };
    // The blocks' widgets in a fixed walk order (the values only, never the objects).
    struct Design {
        std::vector<RectDesign> rects;
        std::vector<int> fontSizes;
        std::vector<float> radii;
    };
    template <class F>
    void eachBlock(F f) const;
    Design read() const;
    void applyTo(float scale, bool mirrored);
    void keepRowsInOrder(const std::vector<UIRect*>& rects) const;

    int revision_ = -1;
    bool read_ = false;
    Design design_;
};

}  // namespace nr
