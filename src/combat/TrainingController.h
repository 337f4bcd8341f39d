#pragma once
// The training flight's restart and home buttons.

#include "combat/SceneHops.h"
#include "platform/scene/Component.h"

namespace nr {

class TrainingController : public Behaviour {
  public:
    void Restart() { restartActiveScene(); }
    void Home() { loadHomeScene(); }
};

}  // namespace nr
