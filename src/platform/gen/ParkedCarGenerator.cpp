#include "platform/gen/ParkedCarGenerator.h"

#include "platform/gen/CityGrid.h"
#include "platform/gen/GenShapes.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/ClassBuilder.h"

#include <fmt/format.h>

#include <cmath>

namespace nr {

using gen::rgb;

ParkedCarGenerator::ParkedCarGenerator() {
    colors = {rgb(0x5E6470), rgb(0x6E5A4E), rgb(0x3F4E5E), rgb(0x6B6F5A), rgb(0x4A4450),
              rgb(0x7A7A7E), rgb(0x2F3A44), rgb(0x5A3E3E), rgb(0x8C8478)};
}

std::string ParkedCarGenerator::validate() const {
    if (std::string bad = gen::checkGrid(grid); !bad.empty()) return bad;
    if (std::string bad = gen::checkRange(curbShare, 0, 1, "curbShare"); !bad.empty()) return bad;
    if (std::string bad = gen::checkRange(fill, 0, 1, "fill"); !bad.empty()) return bad;
    if (!(size.x > 0 && size.y > 0 && size.z > 0))
        return fmt::format("size must be positive in every component, found [{}, {}, {}]", size.x, size.y,
                           size.z);
    if (!(slotLength >= size.z))
        return fmt::format("slotLength must be at least the car's length ({}), found {}", size.z, slotLength);
    if (!(junctionClearance >= 0))
        return fmt::format("junctionClearance must not be negative, found {}", junctionClearance);
    const CityGrid g = grid->grid();
    if (size.x > g.parkingWidth)
        return fmt::format("size: cars {} m wide do not fit the {} m parking strip", size.x, g.parkingWidth);
    if (models.empty()) return "models must name at least one car model";
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i].empty()) return fmt::format("models[{}] is empty", i);
    if (colors.empty()) return "colors must hold at least one colour";
    return gen::checkCircles(keepClear, "keepClear");
}

void ParkedCarGenerator::generate(SceneObject& self, GeneratorContext& ctx) {
    const CityGrid g = grid->grid();
    const float lateral = g.roadWidth * 0.5f - g.parkingWidth * 0.5f;
    // Places run between the crossings at either end of a segment, less the clearance.
    const float keep = g.roadWidth * 0.5f + g.sidewalkWidth + junctionClearance;
    const float usable = g.pitch() - 2 * keep;
    const int places = usable > 0 ? int(std::floor(usable / slotLength)) : 0;
    if (places == 0) return;
    const float first = keep + (usable - float(places) * slotLength) * 0.5f + slotLength * 0.5f;
    const float slack = (slotLength - size.z) * 0.5f;
    int n = 0;
    for (const CityGrid::Segment& s : g.segments()) {
        if (s.avenue && g.isOpenRow(s.index)) continue;  // no parking on bridges
        for (float sign : {1.0f, -1.0f}) {
            if (ctx.randomRange(0.0f, 1.0f) >= curbShare) continue;
            for (int i = 0; i < places; ++i) {
                if (ctx.randomRange(0.0f, 1.0f) >= fill) continue;
                float along = first + float(i) * slotLength + ctx.randomRange(-slack, slack);
                Vec3 p = s.from + s.direction() * along + s.right() * (lateral * sign);
                p += s.right() * ctx.randomRange(-0.05f, 0.05f);
                float yaw = gen::yawTowards(s.direction() * sign) + ctx.randomRange(-1.5f, 1.5f);
                const std::string& model = models[size_t(ctx.randomRange(0, int(models.size())))];
                Color body = colors[size_t(ctx.randomRange(0, int(colors.size())))];
                if (gen::inAnyCircle(keepClear, p)) continue;
                SceneObject* car =
                    gen::prop(ctx, &self, fmt::format("Car_{}", n++), p, yaw, model, {gen::flat(body)});
                auto* c = car->addComponent<BoxCollider>();
                c->size = PositiveVec3(size);
                c->center = {0, size.y * 0.5f, 0};
            }
        }
    }
}

}  // namespace nr

using nr::ParkedCarGenerator;

NR_REGISTER(ParkedCarGenerator, c) {
    c.base<nr::Generator>();
    c.field("grid", &ParkedCarGenerator::grid);
    c.field("curbShare", &ParkedCarGenerator::curbShare);
    c.field("fill", &ParkedCarGenerator::fill);
    c.field("slotLength", &ParkedCarGenerator::slotLength);
    c.field("junctionClearance", &ParkedCarGenerator::junctionClearance);
    c.field("models", &ParkedCarGenerator::models);
    c.field("colors", &ParkedCarGenerator::colors);
    c.field("size", &ParkedCarGenerator::size);
    c.field("keepClear", &ParkedCarGenerator::keepClear);
}
