#pragma once
// The mini-map: keeps its object (the map camera) above one target object, looking down, and lists the
// markers it shows. The target can be changed at any time (the robot, then the vehicle it boards). It
// shows the way to the current objective: that marker pulses, and an arrow on the edge points to it when
// it is off the map.

#include "platform/look/MiniMapView.h"
#include "platform/scene/Component.h"
#include "platform/ui/GuiRect.h"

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
    /// The map's place on the screen (top-left corner and side; negative counts from the right or
    /// bottom edge), where the marker icons are drawn over the map camera's picture. In the units of the
    /// nearest canvas above the map's object, GUI screen pixels without one.
    Vec2 screenPosition{20, -220};
    float screenSize = 200;
    bool drawMarkers = true;
    /// The current objective (MiniMapMarker::currentObjective) is drawn larger and pulsing, and while it
    /// lies beyond the map an arrow on the map's edge points out towards it.
    bool showObjective = true;
    float arrowSize = 30;

    /// Follows `t` from now on (nullptr: stays where it is).
    void setTarget(SceneObject* t) { target = t; }
    /// Where a world point falls on the map: x right, y up, each in -1..1 (clamped onto the edge).
    Vec2 mapPoint(Vec3 world) const;
    /// The same before clamping: beyond -1..1 the point is off the map.
    Vec2 mapOffset(Vec3 world) const;
    /// Where the map lies on a GUI screen of this size, in its pixels.
    GuiRect screenSquare(Vec2 guiScreen) const;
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
