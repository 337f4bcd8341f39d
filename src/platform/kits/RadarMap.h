#pragma once
// The radar map: a canvas map centred on the player that lists the markers within its range. One
// shared instance; the player reference can be cleared (the flying and ground swaps do) and, when a
// player tag is set, is picked up again from the active object carrying that tag.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class RadarMap : public Component {
  public:
    /// The radar map created last (nullptr once it is destroyed).
    static inline RadarMap* instance = nullptr;

    SceneObject* player = nullptr;
    /// When set and `player` is empty, the radar follows the first active object with this tag.
    std::string playerTag;
    /// World distance covered from the centre to the edge.
    float range = 150;
    /// Objects carrying a showing marker within range, in scene order (refreshed every late step).
    std::vector<SceneObject*> blips;
    /// Where it is drawn: top-left corner and side, in screen pixels; a negative corner coordinate
    /// counts from the right or bottom edge.
    Vec2 screenPosition{-220, 20};
    float screenSize = 200;
    std::string background = "radar";
    /// Turn the picture with the player's heading (otherwise north stays up).
    bool rotateWithPlayer = true;

    /// Where a world point falls on the radar: x right, y up, each in -1..1 (clamped onto the edge).
    Vec2 radarPoint(Vec3 world) const;

    /// Forgets the player; the next late step finds one by `playerTag` again, if set.
    void clearPlayer() { player = nullptr; }
    void setPlayer(SceneObject* p) { player = p; }

    void awake() override;
    void lateUpdate() override;
    void onGUI() override;
    void onDestroy() override;
};

}  // namespace nr
