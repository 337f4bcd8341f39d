/*
 * Each enable restarts one named routine, so reopening the panel during the delay begins the full
 * 2.5 s wait again.
 */
#include "app/OnEnalble.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void OnEnalble::onEnable() {
    stopCoroutine("ShowExitButton");
    startCoroutine("ShowExitButton");
}

Routine OnEnalble::ShowExitButton() {
    co_await wait(kDelaySeconds);
    setActiveRef(ExitButton, true, *this, "ExitButton");
}

}  // namespace nr

using nr::OnEnalble;

NR_REGISTER(OnEnalble, c) {
    c.field("ExitButton", &OnEnalble::ExitButton);
    c.op("ShowExitButton", &OnEnalble::ShowExitButton);
}
