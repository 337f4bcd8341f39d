#pragma once
// Back to the start of the game: the splash, which hands over to the menu again.

#include "platform/scene/Component.h"

namespace nr {

class MiniGameIndex : public Behaviour {
  public:
    static constexpr int kSplashScene = 0;

    void LoadScene();
};

}  // namespace nr
