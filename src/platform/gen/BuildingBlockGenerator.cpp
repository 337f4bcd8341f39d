/*
 * Fills the blocks of a road grid with box buildings and their dressing. generate walks the cells
 * and hands each block to fillBlock, which splits it into lots, picks a height for each, then adds
 * walls, roof, rooftop objects and shopfronts as children of one block object. Every random choice
 * is drawn from the shared context in code order, so adding, removing or moving a draw can change
 * what comes after it. validate has to pass first, because generation follows the grid pointer,
 * divides by floorHeight and picks from the colour lists without checking them.
 */
#include "platform/gen/BuildingBlockGenerator.h"

#include "platform/gen/CityGrid.h"
#include "platform/gen/GenShapes.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/scene/ClassBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace nr {

using gen::box;
using gen::rgb;

namespace {

constexpr float kWindowColumn = 3.5f;  // metres of facade per window column
constexpr float kParapet = 0.6f;
constexpr float kNeonDepth = 0.25f;

// A rectangle of a block in block-local space; the flags say which sides face a street.
struct Rect {
    // The origin is the middle of the block, with x0 < x1 and z0 < z1.
    float x0, x1, z0, z1;
    // West is -x, east +x, south -z and north +z.
    bool w = true, e = true, s = true, n = true;
    float width() const { return x1 - x0; }
    float depth() const { return z1 - z0; }
};

// One side of a rectangle: its middle, outward normal and length.
struct Face {
    Vec3 middle, normal;
    float length;
};

// `side` uses the numbers streetSides gives out: 0 west, 1 east, 2 south, anything else north. The
// middle lies at ground level, so callers add the height they need.
Face face(const Rect& r, int side) {
    float cx = (r.x0 + r.x1) * 0.5f, cz = (r.z0 + r.z1) * 0.5f;
    switch (side) {
        case 0:
            return {{r.x0, 0, cz}, {-1, 0, 0}, r.depth()};
        case 1:
            return {{r.x1, 0, cz}, {1, 0, 0}, r.depth()};
        case 2:
            return {{cx, 0, r.z0}, {0, 0, -1}, r.width()};
        default:
            return {{cx, 0, r.z1}, {0, 0, 1}, r.width()};
    }
}

std::vector<int> streetSides(const Rect& r) {
    std::vector<int> out;
    if (r.w) out.push_back(0);
    if (r.e) out.push_back(1);
    if (r.s) out.push_back(2);
    if (r.n) out.push_back(3);
    return out;
}

// The upper bound of the draw is exclusive, so the index stays within the list. The list must not
// be empty, which validate ensures for the generator's three colour lists. The result refers into
// `v`.
const Color& pick(GeneratorContext& ctx, const std::vector<Color>& v) {
    return v[size_t(ctx.randomRange(0, int(v.size())))];
}

Color dimmed(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A shopfront on the ground floor of face `f`, its objects named Shop_KEY (the frame), ShopPane_KEY_i
// (windows, lit, and the door, dimmer) and ShopSign_KEY.
void shopFront(GeneratorContext& ctx, SceneObject* block, const std::string& key, const Face& f,
               const std::vector<Color>& windowColors, const std::vector<Color>& neonColors) {
    const float len = f.length * 0.85f;
    // A face looking along x runs along z and the other way round. `sized` puts a length, height
    // and depth on the matching axes, so the code below need not care which way the face looks.
    const Vec3 along = f.normal.x != 0 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    auto sized = [&](float l, float h, float d) { return f.normal.x != 0 ? Vec3{d, h, l} : Vec3{l, h, d}; };
    // 3.2 m high around 1.6 m, so it stands on the ground; 0.1 m deep around 0.05 m, so its back
    // touches the wall and its front is 0.1 m out.
    box(ctx, block, "Shop_" + key, f.middle + f.normal * 0.05f + Vec3{0, 1.6f, 0}, sized(len, 3.2f, 0.1f),
        gen::flat(gen::rgb(0x1C1A24)));
    const Color light = pick(ctx, windowColors);
    // About one pane per 3.2 m, with gaps between them and at both ends. A 20 m face gives len 17,
    // so 5 panes and 6 gaps: (17 - 1.8) / 5 = 3.04 m each.
    const int panes = std::clamp(int(len / 3.2f), 2, 6);
    const float gap = 0.3f, pane = (len - gap * float(panes + 1)) / float(panes);
    const int door = ctx.randomRange(0, panes);
    for (int i = 0; i < panes; ++i) {
        // The pane's centre measured from the middle of the face. In the 17 m example the first is
        // at -8.5 + 0.3 + 1.52 = -6.68.
        const float at = -len * 0.5f + gap + (pane + gap) * float(i) + pane * 0.5f;
        const bool isDoor = i == door;
        // The door reaches from the ground to 2.2 m, a window from 0.4 m to 2.2 m, so their tops
        // line up.
        const float h = isDoor ? 2.2f : 1.8f, y = isDoor ? 1.1f : 1.3f;
        // Spans 0.10 to 0.14 m from the wall, so the pane sits on the front of the frame instead
        // of inside it.
        box(ctx, block, fmt::format("ShopPane_{}_{}", key, i),
            f.middle + f.normal * 0.12f + along * at + Vec3{0, y, 0}, sized(pane, h, 0.04f),
            gen::glowing(dimmed(light, isDoor ? 0.2f : 0.5f), light, isDoor ? 0.5f : 1.4f));
    }
    const Color sign = pick(ctx, neonColors);
    // Spans 2.5 to 3.0 m in height, between the tops of the panes and the top of the frame.
    box(ctx, block, "ShopSign_" + key, f.middle + f.normal * 0.14f + Vec3{0, 2.75f, 0},
        sized(len * ctx.randomRange(0.45f, 0.8f), 0.5f, 0.06f), gen::glowing(dimmed(sign, 0.6f), sign, 2.2f));
}

}  // namespace

BuildingBlockGenerator::BuildingBlockGenerator() {
    facadeColors = {rgb(0x2B2D3A), rgb(0x33303D), rgb(0x262B33), rgb(0x3A3540), rgb(0x2E3438), rgb(0x403A36)};
    const Color warm = rgb(0xFFE2B0);
    // Warm fills three of the five entries, so about three picks in five are warm.
    windowColors = {warm, warm, warm, rgb(0x7FF6FF), rgb(0xFF6BD8)};
    neonColors = {rgb(0xFF2FB4), rgb(0x29F0FF), rgb(0xFFD23F), rgb(0x7CFF4F), rgb(0xFF4040), rgb(0xA060FF)};
}

// Returns the first problem found, or an empty string. The grid check must stay first, as the next
// line already uses the pointer.
std::string BuildingBlockGenerator::validate() const {
    if (std::string bad = gen::checkGrid(grid); !bad.empty()) return bad;
    const CityGrid g = grid->grid();
    if (std::string bad = gen::checkBlocks(skip, g, "skip"); !bad.empty()) return bad;
    // Written as a negated comparison so that NaN fails as well; `minHeight <= 0` would let it
    // through.
    if (!(minHeight > 0)) return fmt::format("minHeight must be greater than 0, found {}", minHeight);
    if (!(maxHeight >= minHeight) || maxHeight > 500)
        return fmt::format("maxHeight must be minHeight ({}) to 500, found {}", minHeight, maxHeight);
    if (!(floorHeight > 0)) return fmt::format("floorHeight must be greater than 0, found {}", floorHeight);
    if (!(setback >= 0)) return fmt::format("setback must not be negative, found {}", setback);
    if (!(alley >= 0)) return fmt::format("alley must not be negative, found {}", alley);
    // The side of the buildable square, twice the `h` of fillBlock.
    const float lot = g.blockSize - 2 * g.sidewalkWidth - 2 * setback;
    if (lot < 8) return fmt::format("setback {} leaves lots of {} m; they need 8 m or more", setback, lot);
    // Together with the 8 m minimum this keeps split lots from vanishing. In the tightest case
    // half of 8 m loses 1 m to the alley and up to 1.5 m at the street, which leaves 1.5 m.
    if (alley > lot * 0.25f)
        return fmt::format("alley must be at most a quarter of the lot ({}), found {}", lot * 0.25f, alley);
    for (auto [v, name] : {std::pair{downtown, "downtown"},
                           {towerChance, "towerChance"},
                           {neonChance, "neonChance"},
                           {shopChance, "shopChance"},
                           {roofDetailChance, "roofDetailChance"},
                           {litShareMin, "litShareMin"},
                           {litShareMax, "litShareMax"}})
        if (std::string bad = gen::checkRange(v, 0, 1, name); !bad.empty()) return bad;
    if (litShareMax < litShareMin)
        return fmt::format("litShareMax must not be below litShareMin ({}), found {}", litShareMin,
                           litShareMax);
    if (!(beaconHeight >= 0)) return fmt::format("beaconHeight must not be negative, found {}", beaconHeight);
    if (facadeColors.empty()) return "facadeColors must hold at least one colour";
    if (windowColors.empty()) return "windowColors must hold at least one colour";
    if (neonColors.empty()) return "neonColors must hold at least one colour";
    return {};
}

void BuildingBlockGenerator::generate(SceneObject& self, GeneratorContext& ctx) {
    const CityGrid g = grid->grid();
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            // A block left out here makes no draws of its own and gets no block object.
            if (g.isOpenRow(r) || gen::listsBlock(skip, c, r)) continue;
            fillBlock(self, ctx, g, c, r);
        }
    }
}

void BuildingBlockGenerator::fillBlock(SceneObject& self, GeneratorContext& ctx, const CityGrid& g, int c,
                                       int r) {
    const Vec3 centre = g.blockCentre(c, r);
    SceneObject* block = ctx.create(fmt::format("Block_{}_{}", c, r), &self);
    // Everything below is placed relative to the block's centre.
    block->setLocalPosition(centre);

    // Lots: the whole block, two halves, four quarters, or a half and two quarters.
    const float h = g.blockSize * 0.5f - g.sidewalkWidth - setback;
    std::vector<Rect> lots;
    // Out of ten equally likely values, two keep the block whole, two halve it across x, two
    // across z, three make quarters and one makes a half with two quarters.
    const int pattern = ctx.randomRange(0, 10);
    if (pattern < 2) {
        lots = {{-h, h, -h, h}};
    } else if (pattern < 4) {
        lots = {{-h, 0, -h, h}, {0, h, -h, h}};
    } else if (pattern < 6) {
        lots = {{-h, h, -h, 0}, {-h, h, 0, h}};
    } else if (pattern < 9) {
        lots = {{-h, 0, -h, 0}, {0, h, -h, 0}, {-h, 0, 0, h}, {0, h, 0, h}};
    } else {
        lots = {{-h, 0, -h, h}, {0, h, -h, 0}, {0, h, 0, h}};
    }
    for (Rect& lot : lots) {
        // The flags have to be set before the edges move below. The comparisons are dependable
        // because the lots were built from these same values of h.
        lot.w = lot.x0 <= -h;
        lot.e = lot.x1 >= h;
        lot.s = lot.z0 <= -h;
        lot.n = lot.z1 >= h;
        const float a = alley * 0.5f;
        // A street edge steps back by up to 1.5 m so that fronts do not line up, while an inner
        // edge gives up half the alley. Two neighbours together leave the full width.
        lot.x0 += lot.w ? ctx.randomRange(0.0f, 1.5f) : a;
        lot.x1 -= lot.e ? ctx.randomRange(0.0f, 1.5f) : a;
        lot.z0 += lot.s ? ctx.randomRange(0.0f, 1.5f) : a;
        lot.z1 -= lot.n ? ctx.randomRange(0.0f, 1.5f) : a;
    }

    // Taller towards the centre of the city.
    const float halfDiagonal = 0.5f * std::sqrt(g.width() * g.width() + g.depth() * g.depth());
    // 0 at the local origin, rising to at most 1 at the distance of the grid's corner.
    const float fromCentre =
        std::min(1.0f, std::sqrt(centre.x * centre.x + centre.z * centre.z) / halfDiagonal);
    // With heights 8 to 64 and downtown 0.5, a block halfway out gets 8 + 56 * (1 - 0.25) = 50 as
    // its limit.
    const float localMax = minHeight + (maxHeight - minHeight) * (1 - downtown * fromCentre);

    // Draws a new look on each call, so a podium and its tower differ. The tiling is rounded to
    // whole windows, at least one: a wall 20 m wide gives 20 / 3.5 = 5.7, so 6 columns, and 32 m
    // at 3.2 m a floor gives 10 floors.
    auto facade = [&](float w, float height, float d) {
        Material m;
        m.color = pick(ctx, facadeColors);
        m.texture = "windows";
        m.emissionColor = pick(ctx, windowColors);
        m.emissionIntensity = ctx.randomRange(0.9f, 1.5f);
        m.enableKeyword("_EMISSION");
        m.setFloat("_Seed", float(ctx.randomRange(0, 65536)));
        m.setFloat("_LitShare", ctx.randomRange(litShareMin, litShareMax));
        m.setVector("_Tiling", {std::max(1.0f, std::round(w / kWindowColumn)),
                                std::max(1.0f, std::round(height / floorHeight)),
                                std::max(1.0f, std::round(d / kWindowColumn)), 0});
        return m;
    };
    const Material roofLook = gen::flat(rgb(0x1C1D24), "concrete");
    const Material plantLook = gen::flat(rgb(0x2C2F36));
    // Number of the current lot, used in object names. solidBox reads it by reference, so it has
    // to be raised before the lot's first box.
    int n = 0;
    // `height` is the top of the walls measured from the ground, not from whatever the box seems
    // to stand on. Only the walls are made solid, not the roof slab.
    auto solidBox = [&](const std::string& name, const Rect& rc, float height) {
        SceneObject* o = box(ctx, block, fmt::format("{}_{}", name, n),
                             {(rc.x0 + rc.x1) * 0.5f, height * 0.5f, (rc.z0 + rc.z1) * 0.5f},
                             {rc.width(), height, rc.depth()}, facade(rc.width(), height, rc.depth()));
        gen::makeSolid(o);
        // The slab spans from 0.2 m below the wall top to 0.4 m above it and sticks out 0.2 m on
        // each side, so its faces do not coincide with the walls'.
        box(ctx, block, fmt::format("Roof_{}", n),
            {(rc.x0 + rc.x1) * 0.5f, height + kParapet * 0.5f - 0.2f, (rc.z0 + rc.z1) * 0.5f},
            {rc.width() + 0.4f, kParapet, rc.depth() + 0.4f}, roofLook);
    };

    for (const Rect& lot : lots) {
        ++n;
        float u = ctx.randomRange(0.0f, 1.0f);
        // The power favours low buildings: u = 0.25 gives 0.125, so with a limit of 50 m the
        // height is 8 + 42 * 0.125 = 13.25 m, which rounds to 4 floors or 12.8 m.
        float height = minHeight + (localMax - minHeight) * std::pow(u, 1.5f);
        // Clamped after rounding, so the limits win over whole floors: a height held at minHeight
        // or maxHeight need not be a multiple of floorHeight.
        height = std::clamp(std::round(height / floorHeight) * floorHeight, minHeight, maxHeight);

        Rect top = lot;
        // The draw comes last, so lots that are too small or too low do not use one up.
        const bool tower = std::min(lot.width(), lot.depth()) >= 16 && height >= 24 &&
                           ctx.randomRange(0.0f, 1.0f) < towerChance;
        if (tower) {
            // Two to four floors, but at most half the building: at 24 m, four floors of 3.2 m
            // would be 12.8 m, so the podium gets 12 m.
            float podium = std::min(height * 0.5f, floorHeight * float(ctx.randomRange(2, 5)));
            solidBox("Podium", lot, podium);
            float tw = lot.width() * ctx.randomRange(0.55f, 0.75f),
                  td = lot.depth() * ctx.randomRange(0.55f, 0.75f);
            // Moves the tower by up to half of the spare room either way, which keeps it on the
            // podium: 12 m on a 20 m lot can shift by 4 m and then just meets the edge.
            float ox = ctx.randomRange(-0.5f, 0.5f) * (lot.width() - tw),
                  oz = ctx.randomRange(-0.5f, 0.5f) * (lot.depth() - td);
            float cx = (lot.x0 + lot.x1) * 0.5f + ox, cz = (lot.z0 + lot.z1) * 0.5f + oz;
            // Keeps the lot's street flags although the tower stands back from the street, so that
            // a neon sign still faces one.
            top = {cx - tw * 0.5f, cx + tw * 0.5f, cz - td * 0.5f, cz + td * 0.5f,
                   lot.w,          lot.e,          lot.s,          lot.n};
        }
        // A tower also starts at the ground and passes through its podium, so `height` is the
        // total and not an addition.
        solidBox("Building", top, height);

        // Roof dressing.
        const float roofY = height + kParapet - 0.2f;
        // The 2.5 m margin below needs a roof wider than 5 m; asking for more than 6 leaves at
        // least 1 m to place things in. It also keeps the 3 m housing 1 m from the edge.
        if (ctx.randomRange(0.0f, 1.0f) < roofDetailChance && top.width() > 6 && top.depth() > 6) {
            Vec3 at{ctx.randomRange(top.x0 + 2.5f, top.x1 - 2.5f), 0,
                    ctx.randomRange(top.z0 + 2.5f, top.z1 - 2.5f)};
            if (ctx.randomRange(0, 2) == 0) {
                SceneObject* tank = gen::prop(ctx, block, fmt::format("Tank_{}", n),
                                              at + Vec3{0, roofY + 1.3f, 0}, 0, "cylinder", {plantLook});
                tank->setLocalScale({2.4f, 1.3f, 2.4f});
            } else {
                box(ctx, block, fmt::format("Housing_{}", n), at + Vec3{0, roofY + 1.4f, 0}, {3, 2.8f, 3},
                    plantLook);
            }
        }
        // Compares the full height, so a beaconHeight of 0 puts a beacon on every building.
        if (height >= beaconHeight) {
            SceneObject* b = gen::prop(ctx, block, fmt::format("Beacon_{}", n),
                                       {(top.x0 + top.x1) * 0.5f, roofY + 0.6f, (top.z0 + top.z1) * 0.5f}, 0,
                                       "sphere", {gen::glowing(rgb(0x801010), rgb(0xFF2020), 4)});
            b->setLocalScale({0.7f, 0.7f, 0.7f});
        }

        // A neon sign standing on a street edge of the roof.
        std::vector<int> sides = streetSides(top);
        // Keeps the draw below from picking out of an empty list.
        if (sides.empty()) sides = {0, 1, 2, 3};
        if (ctx.randomRange(0.0f, 1.0f) < neonChance) {
            Face f = face(top, sides[size_t(ctx.randomRange(0, int(sides.size())))]);
            // Capped at 14 m: a 40 m face would otherwise get at least 18 m.
            float len = std::min(14.0f, f.length * ctx.randomRange(0.45f, 0.75f));
            float tall = ctx.randomRange(1.4f, 2.4f);
            Vec3 size = f.normal.x != 0 ? Vec3{kNeonDepth, tall, len} : Vec3{len, tall, kNeonDepth};
            Color col = pick(ctx, neonColors);
            // The sign spans 0.10 to 0.35 m out from the wall, so its front stands 0.15 m clear of
            // the roof slab's edge. Its foot is on top of the slab.
            box(ctx, block, fmt::format("Neon_{}", n),
                f.middle + f.normal * (0.35f - kNeonDepth * 0.5f) + Vec3{0, roofY + tall * 0.5f, 0}, size,
                gen::glowing(dimmed(col, 0.6f), col, 3));
        }

        // Shopfronts along the ground floor of up to two street faces: a dark frame, lit windows with
        // a darker door among them, and a sign in a neon colour above. A handful of boxes each, so the
        // software rasteriser hardly notices.
        std::vector<int> street = streetSides(lot);
        int shops = 0;
        // Goes by the lot and not by `top`, because with a tower it is the podium that meets the
        // street.
        for (int side : street) {
            // Sides come in the order west, east, south, north, so the first two hits win. Once
            // two shops stand, the test stops before drawing.
            if (shops == 2 || ctx.randomRange(0.0f, 1.0f) >= shopChance) continue;
            ++shops;
            shopFront(ctx, block, fmt::format("{}_{}", n, side), face(lot, side), windowColors, neonColors);
        }
    }
}

}  // namespace nr

using nr::BuildingBlockGenerator;

// The field names are strings apart from the members, so renaming a member in C++ leaves its
// registered name as it was.
NR_REGISTER(BuildingBlockGenerator, c) {
    c.base<nr::Generator>();
    c.field("grid", &BuildingBlockGenerator::grid);
    c.field("skip", &BuildingBlockGenerator::skip);
    c.field("minHeight", &BuildingBlockGenerator::minHeight);
    c.field("maxHeight", &BuildingBlockGenerator::maxHeight);
    c.field("downtown", &BuildingBlockGenerator::downtown);
    c.field("setback", &BuildingBlockGenerator::setback);
    c.field("alley", &BuildingBlockGenerator::alley);
    c.field("floorHeight", &BuildingBlockGenerator::floorHeight);
    c.field("towerChance", &BuildingBlockGenerator::towerChance);
    c.field("neonChance", &BuildingBlockGenerator::neonChance);
    c.field("shopChance", &BuildingBlockGenerator::shopChance);
    c.field("roofDetailChance", &BuildingBlockGenerator::roofDetailChance);
    c.field("beaconHeight", &BuildingBlockGenerator::beaconHeight);
    c.field("litShareMin", &BuildingBlockGenerator::litShareMin);
    c.field("litShareMax", &BuildingBlockGenerator::litShareMax);
    c.field("facadeColors", &BuildingBlockGenerator::facadeColors);
    c.field("windowColors", &BuildingBlockGenerator::windowColors);
    c.field("neonColors", &BuildingBlockGenerator::neonColors);
}
