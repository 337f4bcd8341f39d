/*
 * Switches `failcoll` on when a collider tagged "Player" enters; other colliders are ignored, and
 * nothing here switches it off again.
 */
#include "mission/fail_script.h"

#include "core/SceneRefs.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void fail_script::onTriggerEnter(Collider* other) {
    if (other && other->object() && other->object()->compareTag("Player"))
        setActiveRef(failcoll, true, *this, "failcoll");
}

}  // namespace nr

using nr::fail_script;

NR_REGISTER(fail_script, c) {
    c.field("failcoll", &fail_script::failcoll);
}
