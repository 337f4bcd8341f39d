/*
 * Plays in two stages: Working performs its cues at once, the last of them starting Waiting by its
 * registered name, and Waiting runs the timed table up to the hand-over.
 */
#include "story/cutscene112.h"

#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
constexpr Cue kWorking[] = {
    cue::setInteger(0, cue::self, "state", 1),
    cue::start(0, "Waiting"),
};

// Times count from the start of Waiting. At 10 s each path starts before its worker's "newstate"
// goes from 1 to 2, since equal times keep table order.
constexpr Cue kWaiting[] = {
    cue::setInteger(5, "Worker1", "newstate", 1),
    cue::setInteger(5, "Worker2", "newstate", 1),
    cue::startPath(10, "Worker2"),
    cue::startPath(10, "Worker1"),
    cue::setInteger(10, "Worker2", "newstate", 2),
    cue::setInteger(10, "Worker1", "newstate", 2),
    cue::setInteger(11.7, "Worker", "newstate", 1),
    cue::handOver(14.7),
};
}  // namespace

void cutscene112::Working() {
    perform(kWorking);
}

Routine cutscene112::Waiting() {
    return run(kWaiting);
}

}  // namespace nr

using nr::cutscene112;

NR_REGISTER(cutscene112, c) {
    c.field("Worker", &cutscene112::Worker);
    c.field("Worker1", &cutscene112::Worker1);
    c.field("Worker2", &cutscene112::Worker2);
    c.op("Working", &cutscene112::Working);
    c.op("Waiting", &cutscene112::Waiting);
}
