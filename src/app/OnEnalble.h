#pragma once
// Reveals a panel's exit button a moment after the panel opens, so it is not closed by a stray tap.

#include "platform/scene/Component.h"

namespace nr {

class OnEnalble : public Behaviour {
  public:
    SceneObject* ExitButton = nullptr;

    static constexpr float kDelaySeconds = 2.5f;

    void onEnable() override;
    Routine ShowExitButton();
};

}  // namespace nr
