/*
 * Turns a request for a scene, by name or by build index, into a range-checked index kept in
 * requested_. Questions about the active scene go to the engine's current scene on each call, so
 * no copy of its name or index is held here.
 */
#include "platform/SceneManager.h"

#include "platform/Console.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace nr {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

bool SceneManager::loadBuildList(const std::string& contentDir) {
    contentDir_ = contentDir;
    return true;
}
// With duplicate names the lowest index wins; -1 means no entry has the name.
int SceneManager::indexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return int(i);
    return -1;
}
// An unknown name arrives as -1, so the index overload logs and refuses it.
bool SceneManager::loadScene(std::string_view name) { return loadScene(indexOf(name)); }
bool SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(build_.size())) {
        logError("scene manager: no scene with build index {}", buildIndex);
        return false;
    }
    requested_ = buildIndex;
    return true;
}
std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(std::string_view) { return nullptr; }
std::shared_ptr<LoadOperation> SceneManager::loadSceneAsync(int) { return nullptr; }
bool SceneManager::loadSceneNow(std::string_view) { return false; }
const std::string& SceneManager::activeSceneName() const { return engine_.scene().name(); }
int SceneManager::activeSceneIndex() const { return engine_.scene().buildIndex(); }
void SceneManager::endOfFrame() {}

}  // namespace nr
