#pragma once
// Paints a bike in the colour of the bike chosen in the garage (`Bike_Selection.b_no`), once, on its
// first frame: one material slot of its mesh renderer takes element b_no of `colors`.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nr {

struct Material;

class AssignColors : public Behaviour {
  public:
    /// One colour per bike of the garage.
    std::vector<Color> colors;
    int matIndex = 0;
    /// The material coloured (of this object's MeshRenderer, slot matIndex), once it is taken.
    Material* mat = nullptr;

    void start() override;
};

}  // namespace nr
