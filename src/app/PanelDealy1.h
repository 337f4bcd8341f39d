#pragma once
// A bar that fills from empty to full over `TimeDelay` seconds of game time each time its panel opens,
// one step a frame, and empties when the panel closes.

#include "platform/scene/Component.h"

namespace nr {

class Image;

class PanelDealy1 : public Behaviour {
  public:
    /// A filled image; its fill amount runs 0 to 1.
    Image* Bar = nullptr;
    /// Seconds for one fill chain to fill the bar.
    float TimeDelay = 1;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    Routine FillChain();
};

}  // namespace nr
