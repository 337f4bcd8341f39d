#pragma once
// Fills the city's blocks with buildings: each block splits into one to four lots, each lot a solid box
// (sometimes a podium with a tower on it) of a height that rises towards the city centre. Facades use
// the renderer's "windows" pattern (seeded per building: "_Seed", "_LitShare", "_Tiling" = columns
// across x, floors, columns across z) with warm white, cyan or magenta light; roofs get parapets, tanks,
// red beacons on the tall ones and now and then a neon sign on the street edge; some street faces get
// a lit shopfront. Blocks in `skip` (landmarks, parks) and the grid's open rows stay empty.

#include "platform/math/Math.h"
#include "platform/scene/Generator.h"

#include <string>
#include <vector>

namespace nr {

class RoadGridGenerator;
struct CityGrid;

class BuildingBlockGenerator : public Generator {
  public:
    /// The grid the blocks belong to (output is placed in the same local space).
    RoadGridGenerator* grid = nullptr;
    /// Blocks [column, row] left empty.
    std::vector<Vec2> skip;
    float minHeight = 8;
    float maxHeight = 64;
    /// 0: heights the same everywhere; 1: the edge of the city only gets minHeight.
    float downtown = 0.5f;
    /// Distance from the sidewalk to the building line, and the alley between neighbouring buildings.
    float setback = 1;
    float alley = 2;
    float floorHeight = 3.2f;
    float towerChance = 0.25f;
    float neonChance = 0.15f;
    float shopChance = 0.35f;
    float roofDetailChance = 0.4f;
    /// Buildings at least this tall carry a red beacon.
    float beaconHeight = 45;
    float litShareMin = 0.25f;
    float litShareMax = 0.65f;
    std::vector<Color> facadeColors;
    /// Window light colours; repeat one to make it more common.
    std::vector<Color> windowColors;
    std::vector<Color> neonColors;

    BuildingBlockGenerator();
    void generate(SceneObject& self, GeneratorContext& ctx) override;
    std::string validate() const override;

  private:
    void fillBlock(SceneObject& parent, GeneratorContext& ctx, const CityGrid& g, int c, int r);
};

}  // namespace nr
