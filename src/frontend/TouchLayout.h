#pragma once
// Sizes and sides the on-screen driving and walking controls as the player set them (touch size, left
// hand). It acts on the direct children of its object that hold an on-screen stick or a hold button
// (the stick, the pedals, the run and fly buttons): each such block is scaled about its pivot, its
// corner, and mirrored left to right with everything in it, so that the stick goes to the right and the
// pedals and buttons to the left, the most used ones still at the outer edge. Other blocks (the clock,
// the mini-map, the pause button) stay where they are.

#include "platform/scene/Component.h"

namespace nr {

class TouchLayout : public Behaviour {
  public:
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// Applies the current control options now.
    void Apply();

  private:
    void applyTo(float scale, bool mirrored);

    int revision_ = -1;
    // What is applied now, so that the next change undoes it exactly (mirroring twice is no mirroring).
    float appliedScale_ = 1;
    bool appliedMirror_ = false;
};

}  // namespace nr
