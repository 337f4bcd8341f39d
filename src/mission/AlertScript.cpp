/*
 * Runs a one-time warning: the trigger shows the text and slows the game, and the coroutine
 * textoff undoes both and destroys the zone.
 */
#include "mission/AlertScript.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void AlertScript::onTriggerEnter(Collider* other) {
    if (!other || !other->object() || !other->object()->compareTag("Player")) return;
    setActiveRef(AlertText, true, *this, "AlertText");
    gameTime().setTimeScale(kSlowMotionScale);
    startCoroutine("textoff");
}

Routine AlertScript::textoff() {
    co_await wait(kSlowMotionGameSeconds);
    // Comes before the destroy, since nothing else in this class brings the speed back to normal.
    gameTime().setTimeScale(1);
    setActiveRef(AlertText, false, *this, "AlertText");
    destroy(object());
}

}  // namespace nr

using nr::AlertScript;

NR_REGISTER(AlertScript, c) {
    c.field("AlertText", &AlertScript::AlertText);
    c.op("textoff", &AlertScript::textoff);
}
