#pragma once
// The bike family's animals: the one of the level is shown when the object is enabled.

#include "mission/BikeLevelProps.h"

namespace nr {

class BikeAnimals : public BikeLevelProps {
  public:
    std::vector<SceneObject*> animals;

    static constexpr int entryFor(int level) { return level; }

    BikeAnimals() : BikeLevelProps({"animals", &BikeAnimals::entryFor}) {}

  protected:
    std::vector<SceneObject*>& props() override { return animals; }
};

}  // namespace nr
