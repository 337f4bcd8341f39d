#include "mission/CheckForPanels.h"

#include "core/SceneRefs.h"
#include "mission/Vok52GAME_MANAGER.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void CheckForPanels::onDisable() {
    // Only a deactivation of the object counts: a scene unload or a destroy leaves it active, and
    // neither should re-open a panel or send an event.
    if (!object() || object()->activeInHierarchy()) return;
    if (Vok52GAME_MANAGER* m = required(gm, *this, "gm")) m->CheckForPanels();
}

}  // namespace nr

using nr::CheckForPanels;

NR_REGISTER(CheckForPanels, c) {
    c.field("gm", &CheckForPanels::gm);
}
