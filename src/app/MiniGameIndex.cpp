/*
 * Exposes one op that loads the scene by its index, 0, where MainMenu loads by name.
 */
#include "app/MiniGameIndex.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"

namespace nr {

void MiniGameIndex::LoadScene() {
    Engine::current().scenes().loadScene(kSplashScene);
}

}  // namespace nr

using nr::MiniGameIndex;

NR_REGISTER(MiniGameIndex, c) {
    c.op("LoadScene", &MiniGameIndex::LoadScene);
}
