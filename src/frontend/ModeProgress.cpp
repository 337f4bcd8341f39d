/*
 * Tests three stored progress counters together and opens a mode button by making it pressable and
 * hiding its lock.
 */
#include "frontend/ModeProgress.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"

namespace nr {

bool progressComplete() {
    // The comparison is strict: 28 in one counter fails the test, 29 in all three passes.
    return keys::read(keys::levels) > kProgressDone && keys::read(keys::BikeLevels) > kProgressDone &&
           keys::read(keys::fireLevels) > kProgressDone;
}

void unlockModeButton(SceneObject* button, const Component& owner, std::string_view field) {
    SceneObject* o = required(button, owner, field);
    if (!o) return;
    // A missing Button is logged without returning, so the lock is still handled.
    if (Button* b = o->getComponent<Button>())
        b->interactable = true;
    else
        logError("{}: {} ('{}') has no Button", describe(owner), field, o->path());
    if (SceneObject* lock = childNamed(o, "Lock", owner, field)) lock->setActive(false);
}

}  // namespace nr
