#include "platform/gen/StreetLampGenerator.h"

#include "platform/gen/CityGrid.h"
#include "platform/gen/GenShapes.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/look/Light.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/ClassBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace nr {

std::string StreetLampGenerator::validate() const {
    if (std::string bad = gen::checkGrid(grid); !bad.empty()) return bad;
    if (!(spacing >= 4)) return fmt::format("spacing must be 4 or more, found {}", spacing);
    const CityGrid g = grid->grid();
    if (!(curbOffset >= 0) || curbOffset > g.sidewalkWidth)
        return fmt::format("curbOffset must be 0 to the sidewalk width ({}), found {}", g.sidewalkWidth,
                           curbOffset);
    if (mesh.empty()) return "mesh must name a lamp model";
    if (!(poleHeight > 0)) return fmt::format("poleHeight must be greater than 0, found {}", poleHeight);
    if (!(intensity >= 0)) return fmt::format("intensity must not be negative, found {}", intensity);
    if (!(range > 0)) return fmt::format("range must be greater than 0, found {}", range);
    return gen::checkCircles(keepClear, "keepClear");
}

void StreetLampGenerator::generate(SceneObject& self, GeneratorContext& ctx) {
    const CityGrid g = grid->grid();
    const float side = g.roadWidth * 0.5f + curbOffset;
    const float run = g.blockSize;  // curb to curb along a segment
    const int perSegment = std::max(1, int(std::floor(run / spacing)));
    const float step = run / float(perSegment);
    int n = 0, flip = 0;
    for (const CityGrid::Segment& s : g.segments()) {
        if (s.avenue && g.isOpenRow(s.index)) continue;  // a bridge: it has lamps of its own
        const Vec3 start = s.from + s.direction() * (g.roadWidth * 0.5f);
        for (int i = 0; i < perSegment; ++i) {
            const float sign = ((i + flip) % 2 == 0) ? 1.0f : -1.0f;
            Vec3 p = start + s.direction() * (step * (float(i) + 0.5f)) + s.right() * (side * sign);
            if (gen::inAnyCircle(keepClear, p)) continue;
            SceneObject* lamp = gen::prop(ctx, &self, fmt::format("Lamp_{}", n++), p,
                                          gen::yawTowards(s.right() * -sign), mesh);
            if (poleCollider) {
                auto* pole = lamp->addComponent<BoxCollider>();
                pole->size = PositiveVec3(0.3f, poleHeight, 0.3f);
                pole->center = {0, poleHeight * 0.5f, 0};
            }
            SceneObject* glow = ctx.create("Light", lamp);
            glow->setLocalPosition(lightOffset);
            glow->setTag("StreetLamp");
            auto* light = glow->addComponent<Light>();
            light->type = LightType::Point;
            light->color = lightColor;
            light->intensity = intensity;
            light->range = range;
        }
        ++flip;
    }
}

}  // namespace nr

using nr::StreetLampGenerator;

NR_REGISTER(StreetLampGenerator, c) {
    c.base<nr::Generator>();
    c.field("grid", &StreetLampGenerator::grid);
    c.field("spacing", &StreetLampGenerator::spacing);
    c.field("curbOffset", &StreetLampGenerator::curbOffset);
    c.field("mesh", &StreetLampGenerator::mesh);
    c.field("lightOffset", &StreetLampGenerator::lightOffset);
    c.field("poleHeight", &StreetLampGenerator::poleHeight);
    c.field("poleCollider", &StreetLampGenerator::poleCollider);
    c.field("lightColor", &StreetLampGenerator::lightColor);
    c.field("intensity", &StreetLampGenerator::intensity);
    c.field("range", &StreetLampGenerator::range);
    c.field("keepClear", &StreetLampGenerator::keepClear);
}
