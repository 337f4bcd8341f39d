#pragma once
// Gives an object the world rotation of another (a mudguard or a hub cap that turns with its tyre).

#include "platform/scene/Component.h"

namespace nr {

class TyreRotations : public Behaviour {
  public:
    SceneObject* Tyre = nullptr;

    void update() override;
};

}  // namespace nr
