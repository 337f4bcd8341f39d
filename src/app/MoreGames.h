#pragma once
// Ties its own button to the more-games store page, on top of whatever the button already calls.

#include "platform/scene/Component.h"

namespace nr {

class Button;

class MoreGames : public Behaviour {
  public:
    /// Its own button, taken on the first frame.
    Button* MoreAppsButton = nullptr;

    void start() override;
};

}  // namespace nr
