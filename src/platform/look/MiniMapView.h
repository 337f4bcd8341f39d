#pragma once
// What a mini-map asks of the window's renderer: a square window of its picture of the city seen from
// above, round a point and turned with a heading, shown at a place on the GUI screen (unless a canvas
// image with the picture "minimap" shows it). Any component can ask by deriving from MiniMapView; the
// renderer shows the first running one's request, and its object's camera draws nothing itself.

#include "platform/math/Math.h"

namespace nr {

struct MiniMapRequest {
    Vec3 centre;
    float yaw = 0;     // degrees about the vertical; 0: north up
    float range = 80;  // metres from the centre to the window's edge
    Vec2 screenPosition{
        20, -220};           // GUI screen pixels of the top-left corner; negative: from the right or bottom
    float screenSize = 200;  // GUI screen pixels of the side
};

class MiniMapView {
  public:
    virtual ~MiniMapView() = default;
    virtual MiniMapRequest miniMapRequest() const = 0;
};

}  // namespace nr
