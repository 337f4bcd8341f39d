/*
 * Swaps two objects when a collider tagged "newdoor" enters this trigger: its own `animmm` goes
 * on, and the zone reached through the manager's shared `ins` goes off.
 */
#include "mission/buttonnnnn.h"

#include "core/SceneRefs.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void buttonnnnn::onTriggerEnter(Collider* other) {
    if (!other || !other->object() || !other->object()->compareTag("newdoor")) return;
    setActiveRef(animmm, true, *this, "animmm");
    // `animmm` is already shown here, so an unset manager costs no more than the hiding.
    if (Vok52MyGameManager* m = Vok52MyGameManager::ins)
        setActiveRef(m->backgroundcollider, false, *this, "Vok52MyGameManager.backgroundcollider");
    else
        logError("{}: Vok52MyGameManager.ins is not set; backgroundcollider stays", describe(*this));
}

}  // namespace nr

using nr::buttonnnnn;

NR_REGISTER(buttonnnnn, c) {
    c.field("animmm", &buttonnnnn::animmm);
}
