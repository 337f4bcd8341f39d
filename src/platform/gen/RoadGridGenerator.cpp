#include "platform/gen/RoadGridGenerator.h"

#include "platform/gen/GenShapes.h"
#include "platform/scene/ClassBuilder.h"

#include <fmt/format.h>

#include <algorithm>

namespace nr {

using gen::box;
using gen::flat;
using gen::rgb;

namespace {

// Heights of the drawn-only layers on the ground, kept apart so that no two faces fight.
constexpr float kCurbTop = 0.05f;
constexpr float kPavementTop = 0.06f;
constexpr float kMarkHeight = 0.02f;
constexpr float kLaneMarkWidth = 0.15f;
constexpr float kEdgeMarkWidth = 0.12f;
constexpr float kWallThickness = 0.8f;
constexpr float kWallVisibleHeight = 1.2f;
// The crossing model is drawn for a 14 m road and a 3 m deep band.
constexpr float kZebraModelWidth = 14;
constexpr float kZebraModelDepth = 3;

}  // namespace

CityGrid RoadGridGenerator::grid() const {
    CityGrid g;
    g.columns = columns;
    g.rows = rows;
    g.blockSize = blockSize;
    g.roadWidth = roadWidth;
    g.sidewalkWidth = sidewalkWidth;
    g.parkingWidth = parkingWidth;
    g.openRows = openRows;
    g.bridges = bridges;
    return g;
}

std::string RoadGridGenerator::validate() const {
    if (std::string bad = grid().validate(); !bad.empty()) return bad;
    if (!(margin >= 0)) return fmt::format("margin must not be negative, found {}", margin);
    if (!(groundDepth > 0)) return fmt::format("groundDepth must be greater than 0, found {}", groundDepth);
    if (!(wallHeight > 0)) return fmt::format("wallHeight must be greater than 0, found {}", wallHeight);
    return {};
}

void RoadGridGenerator::generate(SceneObject& self, GeneratorContext& ctx) {
    const CityGrid g = grid();
    const float halfW = g.width() * 0.5f, halfD = g.depth() * 0.5f;
    const float sw = g.sidewalkWidth, rw = g.roadWidth;
    const Material asphalt = flat(rgb(0x1E1F26), "asphalt");
    const Material curb = flat(rgb(0x8A8B93));
    const Material pavement = flat(rgb(0x5C5D66), "sidewalk");
    const Material verge = flat(rgb(0x142416), "grass");
    const Material wallLook = flat(rgb(0x3A3B44), "concrete");
    Material paint = gen::glowing(rgb(0xE8E8E8), rgb(0xFFFFFF), 0.15f);
    Material dashes = paint;
    dashes.texture = "lane";
    dashes.setFloat("_DashLength", 3);
    dashes.setFloat("_GapLength", 3);

    SceneObject* groundGroup = ctx.create("Ground", &self);
    SceneObject* walkGroup = ctx.create("Sidewalks", &self);
    SceneObject* markGroup = ctx.create("Marks", &self);
    SceneObject* boundary = ctx.create("Boundary", &self);

    // Ground: one solid slab per run of rows between open rows; the open rows keep their promenades.
    std::vector<int> open = g.openRows;
    std::sort(open.begin(), open.end());
    open.erase(std::unique(open.begin(), open.end()), open.end());
    const float outerX = halfW + sw + kWallThickness + margin;
    const float outerZ = halfD + sw + kWallThickness + margin;
    struct Band {
        float lo, hi;
    };
    std::vector<Band> bands;
    float lo = -outerZ;
    for (int r : open) {
        float waterLo = g.streetZ(r) + rw * 0.5f + sw;
        float waterHi = g.streetZ(r + 1) - rw * 0.5f - sw;
        if (waterLo > lo) bands.push_back({lo, waterLo});
        lo = waterHi;
    }
    bands.push_back({lo, outerZ});
    for (size_t b = 0; b < bands.size(); ++b) {
        float d = bands[b].hi - bands[b].lo;
        SceneObject* o =
            box(ctx, groundGroup, fmt::format("Ground_{}", b),
                {0, -groundDepth * 0.5f, bands[b].lo + d * 0.5f}, {outerX * 2, groundDepth, d}, asphalt);
        gen::makeSolid(o);
    }

    // Sidewalks and curbs: drawn only, the ground under them is the surface.
    auto slab = [&](SceneObject* parent, std::string name, float x0, float x1, float z0, float z1) {
        box(ctx, parent, std::move(name), {(x0 + x1) * 0.5f, kPavementTop * 0.5f, (z0 + z1) * 0.5f},
            {x1 - x0, kPavementTop, z1 - z0}, pavement);
    };
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            Vec3 m = g.blockCentre(c, r);
            float h = g.blockSize * 0.5f;
            if (!g.isOpenRow(r)) {
                box(ctx, walkGroup, fmt::format("Curb_{}_{}", c, r), {m.x, kCurbTop * 0.5f, m.z},
                    {g.blockSize, kCurbTop, g.blockSize}, curb);
                slab(walkGroup, fmt::format("Sidewalk_{}_{}", c, r), m.x - h + 0.3f, m.x + h - 0.3f,
                     m.z - h + 0.3f, m.z + h - 0.3f);
            } else if (sw > 0) {
                slab(walkGroup, fmt::format("Promenade_{}_{}_S", c, r), m.x - h, m.x + h, m.z - h,
                     m.z - h + sw);
                slab(walkGroup, fmt::format("Promenade_{}_{}_N", c, r), m.x - h, m.x + h, m.z + h - sw,
                     m.z + h);
            }
        }
    }
    // The outer sidewalk ring, split where open rows cross it.
    if (sw > 0) {
        slab(walkGroup, "Outer_S", -halfW - sw, halfW + sw, -halfD - sw, -halfD);
        slab(walkGroup, "Outer_N", -halfW - sw, halfW + sw, halfD, halfD + sw);
        for (size_t b = 0; b < bands.size(); ++b) {
            float z0 = std::max(bands[b].lo, -halfD), z1 = std::min(bands[b].hi, halfD);
            if (z1 <= z0) continue;
            slab(walkGroup, fmt::format("Outer_W_{}", b), -halfW - sw, -halfW, z0, z1);
            slab(walkGroup, fmt::format("Outer_E_{}", b), halfW, halfW + sw, z0, z1);
        }
    }

    // Lane marks: a dashed centre line and, beside the parking strips, solid edge lines.
    const float edgeOffset = rw * 0.5f - g.parkingWidth;
    for (const CityGrid::Segment& s : g.segments()) {
        Vec3 right = s.right();
        float len = g.pitch() - rw - 2 * sw;
        if (len <= 0) continue;
        Vec3 along = s.avenue ? Vec3{0, 0, len} : Vec3{len, 0, 0};
        std::string id = fmt::format("{}{}_{}", s.avenue ? "Av" : "St", s.line, s.index);
        auto line = [&](std::string name, Vec3 centre, float width, const Material& m) {
            Vec3 size = along + (s.avenue ? Vec3{width, kMarkHeight, 0} : Vec3{0, kMarkHeight, width});
            box(ctx, markGroup, std::move(name), centre + Vec3{0, kMarkHeight * 0.5f, 0}, size, m);
        };
        Vec3 mid = s.middle();
        line("Lane_" + id, mid, kLaneMarkWidth, dashes);
        if (edgeLines && g.parkingWidth > 0) {
            line("Edge_" + id + "_R", mid + right * edgeOffset, kEdgeMarkWidth, paint);
            line("Edge_" + id + "_L", mid - right * edgeOffset, kEdgeMarkWidth, paint);
        }
    }

    // Zebra crossings on every arm of every junction, just outside the junction square.
    if (crossings && sw > 0) {
        const Vec3 scale{rw / kZebraModelWidth, 1, sw / kZebraModelDepth};
        const float reach = rw * 0.5f + sw * 0.5f;
        for (int i = 0; i <= g.columns; ++i) {
            for (int k = 0; k <= g.rows; ++k) {
                Vec3 j{g.avenueX(i), 0, g.streetZ(k)};
                struct Arm {
                    bool exists;
                    Vec3 dir;
                    const char* name;
                } arms[] = {{g.avenueSegment(i, k), {0, 0, 1}, "N"},
                            {g.avenueSegment(i, k - 1), {0, 0, -1}, "S"},
                            {i < g.columns, {1, 0, 0}, "E"},
                            {i > 0, {-1, 0, 0}, "W"}};
                for (const Arm& a : arms) {
                    if (!a.exists) continue;
                    SceneObject* z = gen::prop(ctx, markGroup, fmt::format("Zebra_{}_{}_{}", i, k, a.name),
                                               j + a.dir * reach + Vec3{0, 0.005f, 0},
                                               a.dir.z != 0 ? 0.0f : 90.0f, "zebra_crossing");
                    if (scale.x != 1 || scale.z != 1) z->setLocalScale(scale);
                }
            }
        }
    }

    // The boundary: a low wall outside the outer sidewalk, solid well above what a car can reach, and
    // down through the ground so that open rows are closed at the city's edge too.
    const float wallX = halfW + sw + kWallThickness * 0.5f, wallZ = halfD + sw + kWallThickness * 0.5f;
    const float wallBottom = -groundDepth, visTop = kWallVisibleHeight;
    auto wall = [&](std::string name, Vec3 centreXZ, Vec3 lengthAxis, float length) {
        Vec3 across = lengthAxis.x != 0 ? Vec3{0, 0, kWallThickness} : Vec3{kWallThickness, 0, 0};
        Vec3 visSize = lengthAxis * length + across + Vec3{0, visTop - wallBottom, 0};
        box(ctx, boundary, name, centreXZ + Vec3{0, (visTop + wallBottom) * 0.5f, 0}, visSize, wallLook);
        Vec3 solidSize = lengthAxis * length + across + Vec3{0, wallHeight - wallBottom, 0};
        gen::solidVolume(ctx, boundary, name + "_Solid",
                         centreXZ + Vec3{0, (wallHeight + wallBottom) * 0.5f, 0}, solidSize);
    };
    const float spanX = 2 * (halfW + sw + kWallThickness), spanZ = 2 * (halfD + sw + kWallThickness);
    wall("Wall_S", {0, 0, -wallZ}, {1, 0, 0}, spanX);
    wall("Wall_N", {0, 0, wallZ}, {1, 0, 0}, spanX);
    wall("Wall_W", {-wallX, 0, 0}, {0, 0, 1}, spanZ - 2 * kWallThickness);
    wall("Wall_E", {wallX, 0, 0}, {0, 0, 1}, spanZ - 2 * kWallThickness);
    // Dark verges beyond the wall, out to the end of the ground.
    if (margin > 0) {
        const float vIn = halfW + sw + kWallThickness, vInZ = halfD + sw + kWallThickness;
        auto vergeSlab = [&](std::string name, float x0, float x1, float z0, float z1) {
            box(ctx, boundary, std::move(name), {(x0 + x1) * 0.5f, 0.025f, (z0 + z1) * 0.5f},
                {x1 - x0, 0.05f, z1 - z0}, verge);
        };
        vergeSlab("Verge_S", -outerX, outerX, -outerZ, -vInZ);
        vergeSlab("Verge_N", -outerX, outerX, vInZ, outerZ);
        for (size_t b = 0; b < bands.size(); ++b) {
            float z0 = std::max(bands[b].lo, -vInZ), z1 = std::min(bands[b].hi, vInZ);
            if (z1 <= z0) continue;
            vergeSlab(fmt::format("Verge_W_{}", b), -outerX, -vIn, z0, z1);
            vergeSlab(fmt::format("Verge_E_{}", b), vIn, outerX, z0, z1);
        }
    }
}

}  // namespace nr

using nr::RoadGridGenerator;

NR_REGISTER(RoadGridGenerator, c) {
    c.base<nr::Generator>();
    c.field("columns", &RoadGridGenerator::columns);
    c.field("rows", &RoadGridGenerator::rows);
    c.field("blockSize", &RoadGridGenerator::blockSize);
    c.field("roadWidth", &RoadGridGenerator::roadWidth);
    c.field("sidewalkWidth", &RoadGridGenerator::sidewalkWidth);
    c.field("parkingWidth", &RoadGridGenerator::parkingWidth);
    c.field("openRows", &RoadGridGenerator::openRows);
    c.field("bridges", &RoadGridGenerator::bridges);
    c.field("margin", &RoadGridGenerator::margin);
    c.field("groundDepth", &RoadGridGenerator::groundDepth);
    c.field("wallHeight", &RoadGridGenerator::wallHeight);
    c.field("edgeLines", &RoadGridGenerator::edgeLines);
    c.field("crossings", &RoadGridGenerator::crossings);
}
