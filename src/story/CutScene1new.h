#pragma once
// The longest opening: a minute of camera shots with sparks, a blast and fire, then the police and the
// doctor arrive and the dialogue opens. It starts on its first frame and sets the time scale to 1.

#include "story/CutsceneTimeline.h"

#include <vector>

namespace nr {

class CutScene1new : public CutsceneTimeline {
  public:
    /// The one that started last.
    inline static CutScene1new* instance = nullptr;
    /// Cameras 0 to 4 of the shots.
    std::vector<SceneObject*> CutSceneCameras;
    SceneObject* SparkParticle = nullptr;
    SceneObject* BlastParticle = nullptr;
    SceneObject* fireparticle = nullptr;
    SceneObject* PoliceCars = nullptr;
    SceneObject* Police = nullptr;
    SceneObject* DoctorMan = nullptr;

    void start() override;
    void onDestroy() override;

    /// Camera 0, then the shots of `WorkingDelay`.
    void Working();
    /// The first 40 s of shots; schedules `PlayerOn` 10 s after its last.
    Routine WorkingDelay();
    /// The police arrive; `waiting` follows.
    void PlayerOn();
    /// The doctor arrives; the hand-over.
    Routine waiting();
};

}  // namespace nr
