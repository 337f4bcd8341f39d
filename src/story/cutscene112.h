#pragma once
// Three workers: the scene's own animation starts, two workers turn and walk off along their paths, the
// third follows, and the dialogue opens 14.7 s after `Working`.

#include "story/CutsceneTimeline.h"

namespace nr {

class cutscene112 : public CutsceneTimeline {
  public:
    /// Animated objects: the timeline sets their integer "newstate"; Worker1 and Worker2 walk paths.
    SceneObject* Worker = nullptr;
    SceneObject* Worker1 = nullptr;
    SceneObject* Worker2 = nullptr;

    /// Sets "state" on its own animation controller and starts `Waiting`.
    void Working();
    Routine Waiting();
};

}  // namespace nr
