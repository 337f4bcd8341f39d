#pragma once
// Dresses the chosen robot (`Robot_Selected.c_no`), once, on its first frame: its mesh's material glows
// ("_EMISSION") with element c_no of `materials` as both its main texture and its emission map; robot 3's
// colour and emission colour go black, so only its pattern glows.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class AssignMaterial : public Behaviour {
  public:
    /// One texture per robot of the garage.
    std::vector<std::string> materials;

    static constexpr int kDarkRobot = 3;

    void start() override;
};

}  // namespace nr
