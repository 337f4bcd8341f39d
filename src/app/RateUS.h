#pragma once
// Ties its own button to the rate-this-game store page, on top of whatever the button already calls.

#include "platform/scene/Component.h"

namespace nr {

class Button;

class RateUS : public Behaviour {
  public:
    /// Its own button, taken on the first frame.
    Button* RateUSButton = nullptr;

    void start() override;
};

}  // namespace nr
