#pragma once
// The frame-time display: the smoothed frame time and frame rate in the top left corner. Hidden until
// its key (F3) is pressed, and hidden again by the next press.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class FPSDisplay : public Behaviour {
  public:
    /// Smoothed unscaled frame time, seconds.
    float deltaTime = 0;
    bool shown = false;
    std::string toggleKey = "F3";

    static constexpr float kSmoothing = 0.1f;

    void update() override;
    void onGUI() override;

    /// "16.7 ms (60 fps)" for the smoothed frame time.
    std::string caption() const;
};

}  // namespace nr
