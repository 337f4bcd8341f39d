#pragma once
// The tower scene: sparks strike the worker on the tower, who falls, lands turned over, and the
// dialogue opens. It starts on its first frame and sets the time scale to 1.

#include "story/CutsceneTimeline.h"

#include <vector>

namespace nr {

class Animator;

class TowerShockScene : public CutsceneTimeline {
  public:
    /// The falling worker's controller (bool "Fall"); its object is the one that falls.
    Animator* workerAnim = nullptr;
    /// Entries 0 and 1 come on with the shock.
    std::vector<SceneObject*> sparkParticles;
    /// The worker as first shown, hidden after the fall.
    SceneObject* worker1 = nullptr;
    /// The worker as shown after the fall.
    SceneObject* worker2 = nullptr;

    /// How far the worker is pushed off the tower along the world's -z when the shock strikes.
    static constexpr float kPushOff = 2.1f;

    void start() override;
    /// Shock, fall, landing and the hand-over.
    Routine shock();
};

}  // namespace nr
