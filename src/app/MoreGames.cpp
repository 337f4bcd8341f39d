/*
 * On start, looks up the Button on its own object, replacing any value loaded into the field, and
 * adds a listener that calls MoreApps.
 */
#include "app/MoreGames.h"

#include "core/SceneRefs.h"
#include "core/ServiceHooks.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Button.h"

namespace nr {

void MoreGames::start() {
    MoreAppsButton = required(object()->getComponent<Button>(), *this, "MoreAppsButton");
    if (MoreAppsButton) MoreAppsButton->addListener([] { MoreApps(); });
}

}  // namespace nr

using nr::MoreGames;

NR_REGISTER(MoreGames, c) {
    c.field("MoreAppsButton", &MoreGames::MoreAppsButton);
}
