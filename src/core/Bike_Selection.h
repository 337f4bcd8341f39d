#pragma once
// The process-wide index of the selected bike. The bike garage writes it and the mission reads
// it; until that garage screen exists this class holds only the index.

#include "platform/scene/Component.h"

namespace nr {

class Bike_Selection : public Behaviour {
  public:
    /// Index of the selected bike; kept across scene loads.
    inline static int b_no = 0;
};

}  // namespace nr
