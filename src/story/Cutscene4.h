#pragma once
// A cutscene started by the scene through `working`; it hands over 5 s later.

#include "story/SingleWaitCutscene.h"

namespace nr {

class Cutscene4 : public SingleWaitCutscene {
  public:
    static constexpr SingleWait kWait{.onFirstFrame = false, .seconds = 5};

    Cutscene4() : SingleWaitCutscene(kWait) {}

    void working() { begin(); }
};

}  // namespace nr
