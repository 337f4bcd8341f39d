/*
 * Both functions go through the current Engine's SceneManager and hand loadScene a build index.
 */
#include "combat/SceneHops.h"

#include "platform/Engine.h"
#include "platform/scene/SceneManager.h"

namespace nr {

void restartActiveScene() {
    SceneManager& scenes = Engine::current().scenes();
    scenes.loadScene(scenes.activeSceneIndex());
}

void loadHomeScene() {
    Engine::current().scenes().loadScene(kHomeSceneIndex);
}

}  // namespace nr
