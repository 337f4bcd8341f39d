#pragma once
// The city's street grid: the solid ground (flat, top at y = 0, the only collider under the roads), the
// raised-looking sidewalks and curbs of every block (drawn only: the ground carries vehicles and walkers,
// so there is no curb step to catch a wheel), lane marks, zebra crossings at every junction arm, and the
// boundary wall around the city. Block rows in `openRows` are left open for water between their
// promenades; the other city generators read the grid from this component (their "grid" field).

#include "platform/gen/CityGrid.h"
#include "platform/scene/Generator.h"

#include <string>
#include <vector>

namespace nr {

class RoadGridGenerator : public Generator {
  public:
    int columns = 8;
    int rows = 8;
    float blockSize = 56;
    float roadWidth = 14;
    float sidewalkWidth = 3;
    float parkingWidth = 2.5f;
    std::vector<int> openRows;
    std::vector<int> bridges;
    /// How far the ground reaches past the boundary wall (the fog hides its end).
    float margin = 120;
    /// Thickness of the ground; its faces along open rows are the embankment walls.
    float groundDepth = 8;
    /// Height of the invisible part of the boundary wall (the visible wall is low).
    float wallHeight = 12;
    bool edgeLines = true;
    bool crossings = true;

    /// The grid these fields describe.
    CityGrid grid() const;

    void generate(SceneObject& self, GeneratorContext& ctx) override;
    std::string validate() const override;
};

}  // namespace nr
