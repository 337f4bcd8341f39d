#pragma once
// The bike family's civilians: one list serves levels 10 to 19 and 20 to 27 alike; levels below 10
// have no civilians.

#include "mission/BikeLevelProps.h"

namespace nr {

class BikeCivilians : public BikeLevelProps {
  public:
    std::vector<SceneObject*> civilians;

    /// Negative below level 10; tested first so that no stored level, however low, overflows.
    static constexpr int entryFor(int level) {
        return level < 10 ? -1 : level >= 20 ? level - 20 : level - 10;
    }

    BikeCivilians() : BikeLevelProps({"civilians", &BikeCivilians::entryFor}) {}

  protected:
    std::vector<SceneObject*>& props() override { return civilians; }
};

}  // namespace nr
