#pragma once
// The mini-map: keeps its object (the map camera) above one target object, looking down, and lists the
// markers it shows. The target can be changed at any time (the robot, then the vehicle it boards).

#include "platform/look/MiniMapView.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class MiniMapMarker;

class MiniMap : public Component, public MiniMapView {
  public:
    SceneObject* target = nullptr;
    /// Height of the map camera above the target.
    float height = 60;
    /// World distance from the target to the map's edge; markers farther away sit on the edge.
    float range = 80;
    /// Turn the map with the target's heading (otherwise north stays up).
    bool rotateWithTarget = false;
    /// Objects whose markers the map shows this frame, in scene order (refreshed every late step).
    std::vector<SceneObject*> visibleMarkers;
    /// The map's place on the screen (top-left corner and side, pixels; negative counts from the right
    /// or bottom edge), where the marker icons are drawn over the map camera's picture.
    Vec2 screenPosition{20, -220};
    float screenSize = 200;
    bool drawMarkers = true;

    /// Follows `t` from now on (nullptr: stays where it is).
    void setTarget(SceneObject* t) { target = t; }
    /// Where a world point falls on the map: x right, y up, each in -1..1 (clamped onto the edge).
    Vec2 mapPoint(Vec3 world) const;
    /// Rebuilds visibleMarkers now (the late step does it every frame).
    void refreshMarkers();

    /// The window of the city map the renderer shows: round the target, turned with it if asked.
    MiniMapRequest miniMapRequest() const override;

    void lateUpdate() override;
    void onGUI() override;

  private:
    bool targetValid() const { return target && !target->destroyed(); }
};

}  // namespace nr
