#pragma once
// What the win panel tells about the run: the time left on the clock and the coins picked up in this
// level. The coins are only shown: the balance grows from the prize wheel alone.

#include "platform/scene/Component.h"

namespace nr {

class TIMER;
class Text;

class WinSummary : public Behaviour {
  public:
    /// The win panel; its texts are filled each time it opens.
    SceneObject* panel = nullptr;
    TIMER* timer = nullptr;
    Text* timeLeft = nullptr;
    Text* coinsPicked = nullptr;

    void awake() override;
    void update() override;

  private:
    void fill();

    int coinsAtStart_ = 0;  // the run's coin counter counts across levels
    bool shown_ = false;
};

}  // namespace nr
