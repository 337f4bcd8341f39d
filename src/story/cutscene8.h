#pragma once
// A cutscene that starts on its first frame and hands over after 7 s.

#include "story/SingleWaitCutscene.h"

namespace nr {

class cutscene8 : public SingleWaitCutscene {
  public:
    static constexpr SingleWait kWait{.onFirstFrame = true, .seconds = 7};

    cutscene8() : SingleWaitCutscene(kWait) {}
};

}  // namespace nr
