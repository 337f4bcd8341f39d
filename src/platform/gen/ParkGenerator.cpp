/*
 * Lays out a park on each listed city block: a lawn, two crossing paths, perhaps a pond, scattered
 * trees, four benches and a lit lantern. The block's centre and usable size come from the road
 * generator's grid, and everything in a park is placed relative to that centre. The pond is
 * settled before the trees, because tree placement has to avoid it. generate() reads the grid
 * pointer directly, so it needs the conditions validate() checks.
 */
#include "platform/gen/ParkGenerator.h"

#include "platform/gen/CityGrid.h"
#include "platform/gen/GenShapes.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/look/Light.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/ClassBuilder.h"

#include <fmt/format.h>

#include <cmath>

namespace nr {

using gen::box;
using gen::rgb;

namespace {
// Height of the lawn's upper face. The lawn box is centred at half of it, so its underside rests
// at 0, and props standing on the grass are raised by the full amount.
constexpr float kLawnTop = 0.09f;
constexpr float kPathHalf = 1.5f;
constexpr float kTreeSpacing = 4.5f;
}  // namespace

// Order matters: the grid must be set before it is read, and blocks must be whole and inside the
// grid before their rows are cast to int.
std::string ParkGenerator::validate() const {
    if (std::string bad = gen::checkGrid(grid); !bad.empty()) return bad;
    const CityGrid g = grid->grid();
    if (std::string bad = gen::checkBlocks(blocks, g, "blocks"); !bad.empty()) return bad;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (g.isOpenRow(int(blocks[i].y)))
            return fmt::format("blocks[{}] [{}, {}] lies in an open row", i, blocks[i].x, blocks[i].y);
    if (treesMin < 0 || treesMin > 100) return fmt::format("treesMin must be 0 to 100, found {}", treesMin);
    if (treesMax < treesMin || treesMax > 100)
        return fmt::format("treesMax must be treesMin ({}) to 100, found {}", treesMin, treesMax);
    if (std::string bad = gen::checkRange(pondChance, 0, 1, "pondChance"); !bad.empty()) return bad;
    if (!(lanternIntensity >= 0))
        return fmt::format("lanternIntensity must not be negative, found {}", lanternIntensity);
    if (!(lanternRange > 0))
        return fmt::format("lanternRange must be greater than 0, found {}", lanternRange);
    return {};
}

void ParkGenerator::generate(SceneObject& self, GeneratorContext& ctx) {
    const CityGrid g = grid->grid();
    const Material lawn = gen::flat(rgb(0x173A1E), "grass");
    const Material gravel = gen::flat(rgb(0x6B6456));
    // glowing() takes no texture and rgb() gives full alpha, so both are set afterwards.
    Material water = gen::glowing(rgb(0x0D2A3A), rgb(0x103850), 0.3f);
    water.texture = "water";
    water.transparent = true;
    water.color.a = 0.85f;

    for (const Vec2& b : blocks) {
        const int c = int(b.x), r = int(b.y);
        SceneObject* park = ctx.create(fmt::format("Park_{}_{}", c, r), &self);
        park->setLocalPosition(g.blockCentre(c, r));
        // Half the lawn's edge, inside the sidewalk: 56 / 2 - 3 = 25 with the grid's defaults. The
        // grid's own check keeps blockSize above twice the sidewalk plus 4, so half exceeds 2 and
        // the tree range below cannot turn inside out.
        const float half = g.blockSize * 0.5f - g.sidewalkWidth;
        box(ctx, park, "Lawn", {0, kLawnTop * 0.5f, 0}, {half * 2, kLawnTop, half * 2}, lawn);
        box(ctx, park, "Path_NS", {0, kLawnTop + 0.005f, 0}, {kPathHalf * 2, 0.01f, half * 2}, gravel);
        // Raised 1 mm more than the other path, so the two top faces do not coincide and flicker
        // where they cross.
        box(ctx, park, "Path_EW", {0, kLawnTop + 0.006f, 0}, {half * 2, 0.01f, kPathHalf * 2}, gravel);

        // A pond in one quarter, kept clear of trees.
        bool pond = ctx.randomRange(0.0f, 1.0f) < pondChance;
        // Each factor is -1 or 1, which picks a quarter; with half = 25 the centre is 12.5 m from
        // both axes. The position is drawn even when there is no pond, so the draws for the trees
        // start at the same place in the sequence either way.
        Vec3 pondAt{(ctx.randomRange(0, 2) * 2 - 1) * half * 0.5f, 0,
                    (ctx.randomRange(0, 2) * 2 - 1) * half * 0.5f};
        const float pondRadius = half * 0.3f;
        if (pond) {
            SceneObject* p =
                gen::prop(ctx, park, "Pond", pondAt + Vec3{0, kLawnTop + 0.01f, 0}, 0, "cylinder", {water});
            p->setLocalScale({pondRadius * 2, 0.01f, pondRadius * 2});
        }

        // Trees: scattered, off the paths and the pond, apart from each other.
        const int want = ctx.randomRange(treesMin, treesMax + 1);
        std::vector<Vec3> trees;
        // Capped at 30 tries per wanted tree, so a crowded or small lawn ends up with fewer trees
        // instead of looping forever.
        for (int tries = 0; int(trees.size()) < want && tries < want * 30; ++tries) {
            Vec3 p{ctx.randomRange(-half + 2, half - 2), 0, ctx.randomRange(-half + 2, half - 2)};
            // Keeps trunks at least 3 m from each path's centre line, which is 1.5 m from its
            // edge.
            if (std::fabs(p.x) < kPathHalf + 1.5f || std::fabs(p.z) < kPathHalf + 1.5f) continue;
            // Both points have y = 0, so this is a ground distance. With half = 25 the pond's
            // radius is 7.5 and trees stay 10 m from its centre.
            if (pond && distance(p, pondAt) < pondRadius + 2.5f) continue;
            bool crowded = false;
            for (Vec3 t : trees) crowded = crowded || distance(p, t) < kTreeSpacing;
            if (crowded) continue;
            trees.push_back(p);
        }
        int n = 0;
        for (Vec3 p : trees) {
            SceneObject* t = gen::prop(ctx, park, fmt::format("Tree_{}", n++), p + Vec3{0, kLawnTop, 0},
                                       ctx.randomRange(0.0f, 360.0f), "park_tree");
            float s = ctx.randomRange(0.85f, 1.3f);
            t->setLocalScale({s, s, s});
            auto* trunk = t->addComponent<BoxCollider>();
            // The centre sits at half the height, so the box starts at the tree's foot. The tree's
            // scale applies to it too: at 0.85 it is 3.4 m tall.
            trunk->size = PositiveVec3(0.6f, 4, 0.6f);
            trunk->center = {0, 2, 0};
        }

        // Benches facing the paths, and the lantern where they cross.
        const float at = half * 0.55f;
        struct Bench {
            Vec3 p;
            float yaw;
        } benches[] = {{{kPathHalf + 0.8f, 0, at}, -90},
                       {{-kPathHalf - 0.8f, 0, -at}, 90},
                       {{at, 0, -kPathHalf - 0.8f}, 0},
                       {{-at, 0, kPathHalf + 0.8f}, 180}};
        for (int i = 0; i < 4; ++i)
            gen::prop(ctx, park, fmt::format("Bench_{}", i), benches[i].p + Vec3{0, kLawnTop, 0},
                      benches[i].yaw, "park_bench");
        // Set diagonally off the crossing, 0.5 m beyond the edge of both paths, so it blocks
        // neither.
        SceneObject* lantern = gen::prop(ctx, park, "Lantern", {kPathHalf + 0.5f, kLawnTop, kPathHalf + 0.5f},
                                         0, "park_lantern");
        SceneObject* glow = ctx.create("Light", lantern);
        // Relative to the lantern, so the light moves with it.
        glow->setLocalPosition({0, 3.2f, 0});
        glow->setTag("StreetLamp");
        auto* light = glow->addComponent<Light>();
        light->type = LightType::Point;
        light->color = lanternColor;
        light->intensity = lanternIntensity;
        light->range = lanternRange;
    }
}

}  // namespace nr

using nr::ParkGenerator;

NR_REGISTER(ParkGenerator, c) {
    c.base<nr::Generator>();
    c.field("grid", &ParkGenerator::grid);
    c.field("blocks", &ParkGenerator::blocks);
    c.field("treesMin", &ParkGenerator::treesMin);
    c.field("treesMax", &ParkGenerator::treesMax);
    c.field("pondChance", &ParkGenerator::pondChance);
    c.field("lanternColor", &ParkGenerator::lanternColor);
    c.field("lanternIntensity", &ParkGenerator::lanternIntensity);
    c.field("lanternRange", &ParkGenerator::lanternRange);
}
