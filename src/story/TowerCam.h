#pragma once
// The tower scene's camera: flies at its target until 5 units away, then, while `right` is on, slides
// sideways about it, always looking at it. `right` comes on 2.2 s after the first frame, off at 7.9 s.

#include "story/CutsceneTimeline.h"

namespace nr {

class TowerCam : public CutsceneTimeline {
  public:
    SceneObject* target = nullptr;
    bool right = false;

    /// Within this distance of the target the camera stops flying at it.
    static constexpr float kNear = 5;
    static constexpr float kForwardSpeed = 8;
    static constexpr float kSideSpeed = 5;

    void start() override;
    void update() override;
    /// The slide's start and end.
    Routine swing();

  private:
    bool reported_ = false;  // a missing target is reported once, not every frame
};

}  // namespace nr
