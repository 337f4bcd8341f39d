/*
 * Waits out the splash time, then loads the next scene in the background and reports a load that
 * fails on the way. start passes the scene index and the duration to CR_LoadScene, which does the
 * rest.
 */
#include "app/splas.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"

namespace nr {

void splas::start() {
    Engine::current().application().setKeepScreenAwake(true);
    startCoroutine("CR_LoadScene", CR_LoadScene(kNextScene, kShownSeconds));
}

Routine splas::CR_LoadScene(int _sceneIndex, float duration) {
    co_await wait(duration);
    // An index outside the build list is already reported by the scene manager; the splash stays.
    async = Engine::current().scenes().loadSceneAsync(_sceneIndex);
    if (!async) co_return;
    async->allowSceneActivation = true;
    // The local pointer keeps this operation alive and watched to its end, even if the async
    // member is reassigned meanwhile.
    std::shared_ptr<LoadOperation> op = async;
    while (!op->isDone()) co_await nextFrame();
    if (op->failed())
        logError("{}: scene {} could not be loaded: {}", describe(*this), _sceneIndex, op->error());
}

}  // namespace nr

using nr::splas;

NR_REGISTER(splas, c) {
    (void)c;
}
