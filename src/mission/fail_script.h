#pragma once
// A fail zone: the player entering shows a prepared object.

#include "platform/scene/Component.h"

namespace nr {

class fail_script : public Behaviour {
  public:
    SceneObject* failcoll = nullptr;

    void onTriggerEnter(Collider* other) override;
};

}  // namespace nr
