#include "story/cutscene2.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
namespace nr {
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
namespace {
#include "platform/scene/ClassBuilder.h"
constexpr Cue kPilot[] = {cue::on(1, "pilot")};
#include "platform/scene/ClassBuilder.h"
}  // namespace
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
void cutscene2::enablepilot() {
#include "platform/scene/ClassBuilder.h"
    startCoroutine("pilotWait");
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
Routine cutscene2::pilotWait() {
#include "platform/scene/ClassBuilder.h"
    return run(kPilot);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
}  // namespace nr
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::cutscene2;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(cutscene2, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerSingleWait(c);
#include "platform/scene/ClassBuilder.h"
    c.field("pilot", &cutscene2::pilot);
#include "platform/scene/ClassBuilder.h"
    c.op("EnablePannel", &cutscene2::EnablePannel);
#include "platform/scene/ClassBuilder.h"
    c.op("enablepilot", &cutscene2::enablepilot);
#include "platform/scene/ClassBuilder.h"
    c.op("pilotWait", &cutscene2::pilotWait);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
