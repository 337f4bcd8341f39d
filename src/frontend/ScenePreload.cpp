/*
 * Holds one background scene load and lets it activate on request, falling back to an ordinary
 * load when the held one cannot be used.
 */
#include "frontend/ScenePreload.h"

#include "platform/Engine.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>

namespace nr {

void ScenePreload::begin(std::string_view name) {
    // A failed load does not count as begun, so asking again starts a new one.
    if (op_ && !op_->failed() && name_ == name) return;
    SceneManager& scenes = Engine::current().scenes();
    if (scenes.indexOf(name) < 0) return;
    op_ = scenes.loadSceneAsync(name);
    name_ = name;
    if (op_) op_->allowSceneActivation = false;
}

bool ScenePreload::go(std::string_view name) {
    // A finished operation has nothing left to release, so that case loads the scene anew.
    if (op_ && !op_->failed() && !op_->isDone() && name_ == name) {
        op_->allowSceneActivation = true;
        return true;
    }
    return Engine::current().scenes().loadScene(name);
}

float ScenePreload::progress() const {
    // Scales 0.9 up to a full bar: 0.45 gives 0.5, and 0.9 or more gives 1.
    return op_ ? std::min(1.0f, op_->progress() / 0.9f) : 0.0f;
}

}  // namespace nr
