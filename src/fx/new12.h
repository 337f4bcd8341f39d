#pragma once
// Shows its robot when its scene starts and makes itself known to the scene's other behaviours.

#include "platform/scene/Component.h"

namespace nr {

class new12 : public Behaviour {
  public:
    /// The one created last.
    inline static new12* ins = nullptr;

    SceneObject* robo = nullptr;

    void start() override;
    void onDestroy() override;
};

}  // namespace nr
