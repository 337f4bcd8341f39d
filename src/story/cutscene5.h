#pragma once
// A cutscene that starts on its first frame and hands over after 8 s.

#include "story/SingleWaitCutscene.h"

namespace nr {

class cutscene5 : public SingleWaitCutscene {
  public:
    static constexpr SingleWait kWait{.onFirstFrame = true, .seconds = 8};

    cutscene5() : SingleWaitCutscene(kWait) {}
};

}  // namespace nr
