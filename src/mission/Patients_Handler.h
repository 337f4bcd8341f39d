#pragma once
// The story's rescue handler: shows the stretcher and the level's patient at the pick-up.

#include "mission/RescueProps.h"

namespace nr {

class Patients_Handler : public RescueProps {
  public:
    /// The handler created last.
    inline static Patients_Handler* instance = nullptr;

    Patients_Handler() : RescueProps({RescueLevelSource::StoryLevel, true}) {}

    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace nr
