#pragma once
// Street lamps along every road segment on land, on the sidewalks, alternating sides: a pole with its
// arm over the road (the model), a solid pole, and a sodium-orange point light under the head. The light
// objects carry the tag "StreetLamp": many small static lights that the renderer may light cheaply
// (per vertex, or as baked pools) instead of per pixel. Bridges bring their own lamps.

#include "platform/math/Math.h"
#include "platform/scene/Generator.h"

#include <string>
#include <vector>

namespace nr {

class RoadGridGenerator;

class StreetLampGenerator : public Generator {
  public:
    RoadGridGenerator* grid = nullptr;
    /// Distance between lamps along a segment (each segment gets at least one).
    float spacing = 28;
    /// Distance of the pole from the curb, on the sidewalk.
    float curbOffset = 0.7f;
    /// Model of the lamp, its arm along +z.
    std::string mesh = "street_lamp";
    /// Where the light sits, in the lamp's space (+z is over the road).
    Vec3 lightOffset{0, 6.2f, 1.7f};
    float poleHeight = 6.6f;
    bool poleCollider = true;
    Color lightColor{1.0f, 0.62f, 0.25f, 1};
    float intensity = 1.6f;
    float range = 16;
    /// No lamp within these circles, each [x, z, radius] (entrances, landmarks).
    std::vector<Vec3> keepClear;

    void generate(SceneObject& self, GeneratorContext& ctx) override;
    std::string validate() const override;
};

}  // namespace nr
