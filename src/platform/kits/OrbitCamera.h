#pragma once
// Third-person orbit camera: keeps its object (the camera rig) on a sphere around a target, turned by
// pointer drags ("Mouse X"/"Mouse Y") and, when named, a right stick's axes. It shares the rig with the
// follow camera; whichever of the two is enabled places the rig. It does not go into walls.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class OrbitCamera : public Component {
  public:
    SceneObject* target = nullptr;
    /// Point looked at, relative to the target's position (world axes).
    Vec3 targetOffset{0, 1.5f, 0};
    float distance = 6;
    /// Degrees: yaw about the vertical, pitch down from the horizontal.
    float yaw = 0;
    float pitch = 20;
    float minPitch = -10;
    float maxPitch = 70;
    /// Degrees per unit of pointer axis.
    float dragSpeed = 3;
    /// Degrees per second at full stick.
    float stickSpeed = 120;
    std::string dragAxisX = "Mouse X";
    std::string dragAxisY = "Mouse Y";
    /// The right stick's axes (empty: none).
    std::string stickAxisX;
    std::string stickAxisY;
    bool invertY = false;
    /// On enabling, turn to look over the target's back instead of keeping `yaw`.
    bool startBehindTarget = true;
    /// Comes in along the view where a wall stands between the camera and the target, and goes back
    /// out at `recoverSpeed` metres per second once the way is clear.
    bool keepOutOfWalls = true;
    float recoverSpeed = 8;

    /// Orbits `t` from now on.
    void setTarget(SceneObject* t) { target = t; }

    void onEnable() override;
    void lateUpdate() override;

  private:
    bool placed_ = false;
    float shown_ = -1;  // the distance the camera is at, when a wall brought it in
};

}  // namespace nr
