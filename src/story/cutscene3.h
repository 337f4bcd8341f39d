#pragma once
// A cutscene whose own object rides a path: `StartGame` stops the ride, the billboard and then the
// passenger play their scenes, and the dialogue opens 5 s after the call.

#include "story/CutsceneTimeline.h"

namespace nr {

class cutscene3 : public CutsceneTimeline {
  public:
    /// Animated objects: the timeline sets their integer "state".
    SceneObject* passanger = nullptr;
    SceneObject* billboard = nullptr;

    /// Pauses the ride and starts `waiting`.
    void StartGame();
    Routine waiting();
};

}  // namespace nr
