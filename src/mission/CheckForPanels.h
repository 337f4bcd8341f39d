#pragma once
// Re-opens the result panel (and logs the result) each time its own object is deactivated.

#include "platform/scene/Component.h"

namespace nr {

class Vok52GAME_MANAGER;

class CheckForPanels : public Behaviour {
  public:
    Vok52GAME_MANAGER* gm = nullptr;

    void onDisable() override;
};

}  // namespace nr
