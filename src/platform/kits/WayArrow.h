#pragma once
// The way arrow: floats just ahead of the player and points to the current objective (of the objective
// markers showing, the one with the lowest step; the mini-map shows the same one). While the player
// drives, it points along the roads, towards the next turn of the shortest way (straight at the objective
// when that way heads off from the bearing the mini-map shows); on foot and in the air, straight at it. Near
// the objective, where its ring takes over, and whenever there is no player (the mini-map does not run, in a
// cutscene) or no objective, it hides.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class MiniMap;
class RoadGridGenerator;

class WayArrow : public Component {
  public:
    /// Whose target is the player (the robot, then the vehicle).
    MiniMap* miniMap = nullptr;
    /// The arrow, pointing along its +z; shown and hidden.
    SceneObject* arrow = nullptr;
    /// The streets; when set, a driver is shown the way by road.
    RoadGridGenerator* roads = nullptr;
    /// Metres over the player and ahead of it, towards the way.
    float height = 2.6f;
    float ahead = 2.5f;
    /// Over a vehicle (a target that is no walker) the arrow floats this much higher.
    float vehicleHeight = 1.2f;
    /// Metres from the objective within which the arrow hides.
    float hideWithin = 9;
    /// The same on foot: a walker's rings are small (the boarding ring behind the vehicle), so the
    /// arrow leads them nearly onto it.
    float walkerHideWithin = 2.5f;
    /// Degrees per second the arrow turns towards a new way.
    float turnSpeed = 270;
    /// Degrees the arrow raises its point, so that its face is seen from the camera behind and
    /// ahead reads as up the screen.
    float tilt = -35;

    // readable
    /// The way the arrow points this frame (on the ground, unit length); zero while it hides.
    Vec3 direction;

    void lateUpdate() override;
    void onDisable() override;

  private:
    void show(bool on);
    Vec3 wayFrom(const SceneObject& player, Vec3 goal);

    std::vector<Vec3> route_;
    Vec3 routeGoal_;
    double nextPlan_ = 0;
    float yaw_ = 0;
    bool shown_ = false;
};

}  // namespace nr
