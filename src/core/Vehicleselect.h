#pragma once
// The process-wide index of the selected vehicle. The vehicle garage writes it and the mission reads
// it; until that garage screen exists this class holds only the index.

#include "platform/scene/Component.h"

namespace nr {

class Vehicleselect : public Behaviour {
  public:
    /// Index of the selected vehicle; kept across scene loads.
    inline static int c_no = 0;
};

}  // namespace nr
