#pragma once
// A cutscene with a pilot: `EnablePannel` hands over 5 s after it is called, `enablepilot` shows the
// pilot 1 s after it is called. The scene calls both; each call starts its own wait.

#include "story/SingleWaitCutscene.h"

namespace nr {

class cutscene2 : public SingleWaitCutscene {
  public:
    static constexpr SingleWait kWait{.onFirstFrame = false, .seconds = 5};

    SceneObject* pilot = nullptr;

    cutscene2() : SingleWaitCutscene(kWait) {}

    void EnablePannel() { begin(); }
    void enablepilot();
    /// The pilot's wait.
    Routine pilotWait();
};

}  // namespace nr
