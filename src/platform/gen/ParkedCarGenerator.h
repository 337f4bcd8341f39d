#pragma once
// Parked cars in muted colours along some curbs, in the parking strip outside the driving lanes, facing
// the way traffic flows on their side (right-hand traffic), clear of the junctions and crossings. Each car
// is one solid box of `size`. No cars on bridges or within the `keepClear` circles (pick-up spots,
// entrances).

#include "platform/math/Math.h"
#include "platform/scene/Generator.h"

#include <string>
#include <vector>

namespace nr {

class RoadGridGenerator;

class ParkedCarGenerator : public Generator {
  public:
    RoadGridGenerator* grid = nullptr;
    /// Share of curbs that have parked cars at all, and of the places along such a curb that are taken.
    float curbShare = 0.3f;
    float fill = 0.55f;
    /// Length of one parking place.
    float slotLength = 6.5f;
    /// Distance kept free between the crossings and the first place.
    float junctionClearance = 4;
    /// Car models (content/models/), their body in material slot 0.
    std::vector<std::string> models{"parked_sedan", "parked_hatch"};
    std::vector<Color> colors;
    /// Collider of a car: width, height, length.
    Vec3 size{1.9f, 1.5f, 4.4f};
    /// No car within these circles, each [x, z, radius].
    std::vector<Vec3> keepClear;

    ParkedCarGenerator();
    void generate(SceneObject& self, GeneratorContext& ctx) override;
    std::string validate() const override;
};

}  // namespace nr
