#pragma once
// The aircraft's HUD indicator: holds the cockpit cameras (registered with the camera switcher by the
// player's plane) and the sprite of the aiming cross drawn while one of them is the view.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class HudIndicator : public Component {
  public:
    std::vector<SceneObject*> cockpitCameras;
    std::string crosshair = "crosshair";
    /// Crosshair size in screen pixels.
    float crosshairSize = 48;

    /// True when one of the cockpit cameras is active.
    bool inCockpit() const;

    void onGUI() override;
};

}  // namespace nr
