#pragma once
// Keeps an object turned towards a target (a sign that faces the camera, an eye that follows).

#include "platform/scene/Component.h"

namespace nr {

class lookattr : public Behaviour {
  public:
    SceneObject* target1 = nullptr;

    void update() override;
};

}  // namespace nr
