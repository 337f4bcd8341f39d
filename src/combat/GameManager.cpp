/*
 * Keeps the score and kill count and switches the game UI to its game-over mode. Callers find the
 * manager through inScene, which searches the scene at each call and can return null.
 */
#include "combat/GameManager.h"

#include "combat/GameUI.h"
#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nr {

namespace {
int addSaturated(int a, int b) {
    // Added in 64 bits, then clamped: 2147483600 plus 250 gives 2147483647 instead of wrapping to
    // a negative score.
    const int64_t r = int64_t(a) + int64_t(b);
    return int(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

GameManager* GameManager::inScene(const Component& caller) {
    Scene* scene = caller.object()->scene();
    if (auto* game = scene->findObjectOfType<GameManager>()) return game;
    static uint64_t warnedScene = 0;
    // One serial serves all callers, so repeated kills in the same scene log this once.
    if (warnedScene != scene->serial())
        logError("{}: no GameManager in the scene to keep the score", describe(caller));
    warnedScene = scene->serial();
    return nullptr;
}

void GameManager::AddScore(int score) {
    Score = addSaturated(Score, score);
    Killed = addSaturated(Killed, 1);
}

void GameManager::GameOver() {
    // Without a GameUI in the scene this does nothing.
    if (GameUI* ui = object()->scene()->findObjectOfType<GameUI>()) ui->Mode = GameUI::kGameOver;
}

}  // namespace nr

using nr::GameManager;

NR_REGISTER(GameManager, c) {
    c.field("Score", &GameManager::Score);
    c.field("Killed", &GameManager::Killed);
    c.op("AddScore", &GameManager::AddScore);
    c.op("GameOver", &GameManager::GameOver);
}
