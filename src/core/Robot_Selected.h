#pragma once
// The process-wide index of the selected robot. The robot garage writes it and the mission reads
// it; until that garage screen exists this class holds only the index.

#include "platform/scene/Component.h"

namespace nr {

class Robot_Selected : public Behaviour {
  public:
    /// Index of the selected robot; kept across scene loads.
    inline static int c_no = 0;
};

}  // namespace nr
