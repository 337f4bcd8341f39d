/*
 * Hides the pause panel when play resumes, and registers the set-up fields, the shared instance
 * and the button operations under the names by which they are bound.
 */
#include "combat/GameSetup.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Text.h"

namespace nr {

void GameSetup::resume() {
    setActiveRef(pausepanel, false, *this, "pausepanel");
}

}  // namespace nr

using nr::GameSetup;

NR_REGISTER(GameSetup, c) {
    c.shared("ins", &GameSetup::ins);
    c.field("MyDoor", &GameSetup::MyDoor);
    c.field("coinsss", &GameSetup::coinsss);
    c.field("pausepanel", &GameSetup::pausepanel);
    c.field("coins_text", &GameSetup::coins_text);
    c.op("Restart", &GameSetup::Restart);
    c.op("Home", &GameSetup::Home);
    c.op("resume", &GameSetup::resume);
    c.op("pauseee", &GameSetup::pauseee);
}
