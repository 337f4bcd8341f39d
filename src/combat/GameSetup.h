#pragma once
// Set-up singleton of the scenes with vehicle entry stations: the door of the station the player
// stands at, the coin display and label, the pause panel, and restart and home buttons.

#include "combat/SceneHops.h"
#include "platform/scene/Component.h"

namespace nr {

class Text;

class GameSetup : public Behaviour {
  public:
    /// The instance that registered itself last (on its first frame).
    inline static GameSetup* ins = nullptr;
    SceneObject* MyDoor = nullptr;
    SceneObject* coinsss = nullptr;
    SceneObject* pausepanel = nullptr;
    Text* coins_text = nullptr;

    void start() override { ins = this; }
    void onDestroy() override {
        if (ins == this) ins = nullptr;
    }

    void Restart() { restartActiveScene(); }
    void Home() { loadHomeScene(); }
    void resume();
    void pauseee() {}
};

}  // namespace nr
