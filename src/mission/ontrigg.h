#pragma once
// A vehicle's entry station: the player arriving records the vehicle's door for the boarding sequence
// and shows the station's door object. The boarding behaviour reads the station through `ins`.

#include "platform/scene/Component.h"

namespace nr {

class ontrigg : public Behaviour {
  public:
    SceneObject* bikecam = nullptr;
    SceneObject* bikecanvas = nullptr;
    SceneObject* maincam = nullptr;
    SceneObject* maincanvas = nullptr;
    SceneObject* robot = nullptr;
    SceneObject* dummy = nullptr;
    SceneObject* collider = nullptr;
    SceneObject* door = nullptr;
    SceneObject* CarDoor = nullptr;
    /// The station that started last.
    inline static ontrigg* ins = nullptr;

    void start() override { ins = this; }
    void onDestroy() override {
        if (ins == this) ins = nullptr;
    }
    void onTriggerEnter(Collider* other) override;
};

}  // namespace nr
