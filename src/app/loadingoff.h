#pragma once
// Shows a panel a fixed time after its own object is switched on; switching the object off first
// cancels the wait.

#include "platform/scene/Component.h"

namespace nr {

class loadingoff : public Behaviour {
  public:
    SceneObject* selectionpanel = nullptr;

    static constexpr float kDelaySeconds = 6;

    void onEnable() override;
    Routine wait_vs();
};

}  // namespace nr
