/*
 * Offers two entry points whose routines wait independently, one for the hand-over and one for the
 * pilot.
 */
#include "story/cutscene2.h"

#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
constexpr Cue kPilot[] = {cue::on(1, "pilot")};
}  // namespace

void cutscene2::enablepilot() {
    startCoroutine("pilotWait");
}

Routine cutscene2::pilotWait() {
    return run(kPilot);
}

}  // namespace nr

using nr::cutscene2;

NR_REGISTER(cutscene2, c) {
    // Registers "hold", which begin starts by name; without it EnablePannel would find no routine.
    nr::registerSingleWait(c);
    c.field("pilot", &cutscene2::pilot);
    c.op("EnablePannel", &cutscene2::EnablePannel);
    c.op("enablepilot", &cutscene2::enablepilot);
    c.op("pilotWait", &cutscene2::pilotWait);
}
