#pragma once
// A timed loading overlay: each time it is switched on it covers the screen for 5.5 s while its bar
// steps forward, then hides itself and empties the bar for the next time.

#include "platform/scene/Component.h"

#include <string_view>

namespace nr {

class Slider;

class LoadingController : public Behaviour {
  public:
    Slider* load = nullptr;
    /// Runs the "…2" pair of routines; both pairs behave alike.
    bool isSplash = false;

    static constexpr float kStepSeconds = 0.25f;
    static constexpr float kStep = 0.5f;
    /// The bar advances only while it reads at most this.
    static constexpr float kStepLimit = 10;
    static constexpr float kFirstWait = 0.5f;
    static constexpr float kShownWait = 5;

    void onEnable() override;

    Routine LoadingFill() { return fill("LoadingFill"); }
    Routine LoadingFill2() { return fill("LoadingFill2"); }
    Routine WaitForMainMenu() { return hide(); }
    Routine WaitForMainMenu2() { return hide(); }

  private:
    Routine fill(std::string_view name);
    Routine hide();
};

}  // namespace nr
