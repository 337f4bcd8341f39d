#pragma once
// The other menu's button handlers: play into "Vok17LEVEL" and the exit panel with yes and no.

#include "platform/scene/Component.h"

namespace nr {

class MainMenu : public Behaviour {
  public:
    SceneObject* _exitpannel = nullptr;

    void start() override;

    void _play();
    void _exit();
    void yes();
    void no();
    void _rateus() {}
    void _moregame() {}
    void _privacy() {}
};

}  // namespace nr
