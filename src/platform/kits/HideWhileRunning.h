#pragma once
// Switches objects off (and others on) for as long as this component runs, and back when it stops: a
// short scene of its own inside the play (the ambulance driving up) hides the on-screen controls and
// shows the cinema bars, and gives the controls back at its end. Only what it switched itself is switched
// back.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class HideWhileRunning : public Component {
  public:
    /// Switched off while this runs.
    std::vector<SceneObject*> hide;
    /// Switched on while this runs.
    std::vector<SceneObject*> show;

    void onEnable() override;
    void onDisable() override;

  private:
    std::vector<SceneObject*> hidden_;
    std::vector<SceneObject*> shown_;
};

}  // namespace nr
