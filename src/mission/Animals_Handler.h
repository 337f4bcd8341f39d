#pragma once
// The rescue handler of the other families' scenes: its level index comes from the family keys.

#include "mission/RescueProps.h"

namespace nr {

class Animals_Handler : public RescueProps {
  public:
    /// The handler created last.
    inline static Animals_Handler* instance = nullptr;

    Animals_Handler() : RescueProps({RescueLevelSource::FamilyKeys, false}) {}

    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace nr
