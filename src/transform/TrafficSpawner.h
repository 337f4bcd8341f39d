#pragma once
// Fills the roads with traffic when the scene starts: `count` copies of the car templates, each on a free
// lane of the grid away from the `keepClear` circles, in the body colours given (material slot 0 of the
// copy's first renderer). The copies are children of the spawner's object.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class RoadGridGenerator;

class TrafficSpawner : public Behaviour {
  public:
    /// Car templates, each carrying a TrafficDriver; used in turn.
    std::vector<SceneObject*> cars;
    int count = 40;
    RoadGridGenerator* grid = nullptr;
    std::vector<Color> colors;
    /// No car starts within these circles, each [x, z, radius] in world space (the player's start).
    std::vector<Vec3> keepClear;
    /// Least distance between two cars at the start.
    float spacing = 14;

    void start() override;
};

}  // namespace nr
