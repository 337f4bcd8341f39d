#pragma once
// Marks its object for the mini-map and the radar map: the marker shows while it runs (its object
// active in the hierarchy and the marker enabled) and disappears with it.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class MiniMapMarker : public Component {
  public:
    /// Sprite drawn at the object's place.
    std::string icon = "marker";
    Color color = Color::white();
    /// Icon size in map pixels.
    float size = 16;

    /// Every marker that is showing now, in the order they were switched on.
    static const std::vector<MiniMapMarker*>& showing() { return showing_; }

    void onEnable() override;
    void onDisable() override;

  private:
    static inline std::vector<MiniMapMarker*> showing_;
};

}  // namespace nr
