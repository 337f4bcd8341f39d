#pragma once
// The splash: keeps the screen awake, stays up for a while, then loads the next scene of the build list
// in the background and lets it take over as soon as it is ready.

#include "platform/scene/Component.h"

#include <memory>

namespace nr {

class LoadOperation;

class splas : public Behaviour {
  public:
    /// The hand-over load, once it has begun.
    std::shared_ptr<LoadOperation> async;

    static constexpr int kNextScene = 1;
    static constexpr float kShownSeconds = 7;

    void start() override;
    /// Waits `duration` seconds of game time, then loads build index `_sceneIndex` and waits for it.
    Routine CR_LoadScene(int _sceneIndex, float duration);
};

}  // namespace nr
