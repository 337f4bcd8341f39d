#pragma once
// A cutscene that starts on its first frame and hands over after 10 s.

#include "story/SingleWaitCutscene.h"

namespace nr {

class cutscene7 : public SingleWaitCutscene {
  public:
    static constexpr SingleWait kWait{.onFirstFrame = true, .seconds = 10};

    cutscene7() : SingleWaitCutscene(kWait) {}
};

}  // namespace nr
