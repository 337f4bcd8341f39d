/*
 * Runs one hand-over cue through the routine registered as "hold".
 */
#include "story/SingleWaitCutscene.h"

namespace nr {

void SingleWaitCutscene::start() {
    if (wait_.onFirstFrame) begin();
}

Routine SingleWaitCutscene::hold() {
    // The span points into this object, so cue_ must live as long as the routine.
    return run(std::span(&cue_, 1));
}

void SingleWaitCutscene::begin() {
    startCoroutine("hold");
}

}  // namespace nr
