/*
 * Stops the ride and starts the timed part in one call, then animates two objects in turn before
 * the hand-over.
 */
#include "story/cutscene3.h"

#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
// A pause of 0 has no end of its own, so the object stays put while waiting runs.
constexpr Cue kStartGame[] = {
    cue::pausePath(0, cue::self, 0),
    cue::start(0, "waiting"),
};

constexpr Cue kWaiting[] = {
    cue::setInteger(1, "billboard", "state", 1),
    cue::setInteger(2, "passanger", "state", 1),
    cue::handOver(5),
};
}  // namespace

void cutscene3::StartGame() {
    perform(kStartGame);
}

Routine cutscene3::waiting() {
    return run(kWaiting);
}

}  // namespace nr

using nr::cutscene3;

NR_REGISTER(cutscene3, c) {
    c.field("passanger", &cutscene3::passanger);
    c.field("billboard", &cutscene3::billboard);
    c.op("StartGame", &cutscene3::StartGame);
    c.op("waiting", &cutscene3::waiting);
}
