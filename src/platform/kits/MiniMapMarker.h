#pragma once
// Marks its object for the mini-map and the radar map: the marker shows while it runs (its object
// active in the hierarchy and the marker enabled) and disappears with it. A marker with an objective
// step is a place the player has to go; of those showing, the one with the lowest step is where the way
// arrows point (a mission shows its zones one after another, and the pick-up comes before the boarding,
// the boarding before the destination).

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Scene;

class MiniMapMarker : public Component {
  public:
    /// Sprite drawn at the object's place.
    std::string icon = "marker";
    Color color = Color::white();
    /// Icon size in map pixels.
    float size = 16;
    /// Objective step: 0 first, then 1, 2, ...; -1 (the default) marks a place that is no objective.
    int objective = -1;

    /// Every marker that is showing now, in the order they were switched on.
    static const std::vector<MiniMapMarker*>& showing() { return showing_; }
    /// Of the objective markers showing in `scene` with a step in minStep..maxStep, the one with the
    /// lowest step; the one nearest `from` among equals. nullptr when none shows.
    static MiniMapMarker* currentObjective(const Scene& scene, Vec3 from, int minStep = 0,
                                           int maxStep = 1 << 30);

    std::string validate() const override;
    void onEnable() override;
    void onDisable() override;

  private:
    static inline std::vector<MiniMapMarker*> showing_;
};

}  // namespace nr
