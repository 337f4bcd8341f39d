#pragma once
// The score and the kill count of the aircraft game, and the way to its game-over screen.

#include "platform/scene/Component.h"

namespace nr {

class GameManager : public Behaviour {
  public:
    int Score = 0;
    int Killed = 0;

    /// The GameManager of the caller's scene, or nullptr after one console error per scene.
    static GameManager* inScene(const Component& caller);

    void start() override {
        Score = 0;
        Killed = 0;
    }
    /// One more kill, worth `score` points.
    void AddScore(int score);
    /// Shows the game-over screen of the scene's GameUI.
    void GameOver();
};

}  // namespace nr
