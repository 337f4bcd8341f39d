#pragma once
// Parks in the listed blocks: dark lawn inside the sidewalk, two crossing gravel paths, sometimes a pond,
// trees with solid trunks (the crowns are drawn only), benches along the paths and a lantern in the
// middle with a soft warm light.

#include "platform/math/Math.h"
#include "platform/scene/Generator.h"

#include <string>
#include <vector>

namespace nr {

class RoadGridGenerator;

class ParkGenerator : public Generator {
  public:
    RoadGridGenerator* grid = nullptr;
    /// Blocks [column, row] that are parks.
    std::vector<Vec2> blocks;
    int treesMin = 8;
    int treesMax = 14;
    float pondChance = 0.4f;
    Color lanternColor{1.0f, 0.85f, 0.6f, 1};
    float lanternIntensity = 1.2f;
    float lanternRange = 18;

    void generate(SceneObject& self, GeneratorContext& ctx) override;
    std::string validate() const override;
};

}  // namespace nr
