#pragma once
// Follow camera: keeps its object (the camera rig) behind and above a target, catching up smoothly with
// the target's position and heading, and looking at a point above it. Shares the rig with the orbit
// camera; whichever of the two is enabled places the rig. It does not go into walls.

#include "platform/scene/Component.h"

namespace nr {

class FollowCamera : public Component {
  public:
    SceneObject* target = nullptr;
    float distance = 8;
    float height = 3;
    /// Height above the target's position that the camera looks at.
    float lookHeight = 1.2f;
    /// How fast the camera catches up (per second; 0 or less: at once).
    float positionDamping = 6;
    float rotationDamping = 4;
    /// On enabling, jump to the place behind the target instead of sweeping there.
    bool snapOnEnable = true;
    /// Comes in along the view where a wall stands between the camera and the target.
    bool keepOutOfWalls = true;

    /// Follows `t` from now on.
    void setTarget(SceneObject* t) { target = t; }

    void onEnable() override;
    void lateUpdate() override;

  private:
    bool placed_ = false;
    float yaw_ = 0;
};

}  // namespace nr
