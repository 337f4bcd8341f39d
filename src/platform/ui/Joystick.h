#pragma once
// An on-screen stick. While dragged — the pointer went down on it and moves, or a touch or a scenario
// drags it — it feeds two named axes through Input, like a gamepad stick would: the offset from where
// the drag began, in canvas units, over `radius`, limited to the unit circle, and 0 inside the dead
// zone; the steering axis answers on the player's sensitivity curve, as the gamepad's stick does.
// Letting go snaps it back to 0.

#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

#include <string>

namespace nr {

class Joystick : public Component, public PointerHandler {
  public:
    /// The axis that steers: fed on the steering sensitivity's curve (Input::steered).
    static constexpr const char* kSteeringAxis = "Horizontal";
    std::string horizontalAxis = kSteeringAxis;
    std::string verticalAxis = "Vertical";
    float radius = 100;             // canvas units for a full deflection
    float deadZone = 0.1f;          // fraction of the radius that reads as 0
    SceneObject* handle = nullptr;  // the knob, moved with the stick when it has a UIRect

    /// The stick now, x right and y up, each within -1..1.
    Vec2 value() const;
    bool held() const { return held_; }

    void onPointerDown() override;
    void onPointerDrag(Vec2 delta) override;
    void onPointerUp(bool inside) override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void feed();

    Vec2 offset_;  // canvas units, y up, within the radius
    bool held_ = false;
    Input::SourceId source_ = -1;
};

}  // namespace nr
