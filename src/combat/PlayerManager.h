#pragma once
// Puts the plane's cockpit cameras (its HUD indicator's list) on the scene's camera switcher, after the
// chase camera, so C or the camera button cycles through them. When the plane is gone its cameras leave
// the switcher with it and the view goes back to the first camera left.

#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

namespace nr {

class PlayerController;
class HudIndicator;
class CameraSwitcher;

class PlayerManager : public Behaviour {
  public:
    PlayerController* PlayerControl = nullptr;
    HudIndicator* Indicate = nullptr;

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    Weak<CameraSwitcher> switcher_;
};

}  // namespace nr
