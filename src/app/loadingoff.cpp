/*
 * Restarts a named wait whenever the object is enabled: enabled again 4 s into the wait, it shows
 * the panel 6 s after that.
 */
#include "app/loadingoff.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void loadingoff::onEnable() {
    stopCoroutine("wait_vs");  // each switch-on starts the wait over
    startCoroutine("wait_vs");
}

Routine loadingoff::wait_vs() {
    co_await wait(kDelaySeconds);
    setActiveRef(selectionpanel, true, *this, "selectionpanel");
}

}  // namespace nr

using nr::loadingoff;

NR_REGISTER(loadingoff, c) {
    c.field("selectionpanel", &loadingoff::selectionpanel);
    c.op("wait_vs", &loadingoff::wait_vs);
}
