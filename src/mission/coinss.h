#pragma once
// A coin: the player takes it for 10 on the run's coin counter, and it comes back after a while.

#include "platform/scene/Component.h"

namespace nr {

class AudioSource;

class coinss : public Behaviour {
  public:
    SceneObject* coins1 = nullptr;
    AudioSource* audioset = nullptr;
    /// Coins collected in this run; never reset, shown on GameSetup's coin label.
    inline static int coin_counter = 0;

    static constexpr int kCoinValue = 10;
    static constexpr float kReturnSeconds = 4;

    void onTriggerEnter(Collider* other) override;
    /// Shows the coin again.
    void coinon();

  private:
    bool hidden_ = false;  // taken and not back yet: not there to take
};

}  // namespace nr
