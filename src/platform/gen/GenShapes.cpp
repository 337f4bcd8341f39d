/*
 * Turns colours, positions and sizes into materials and scene objects, and checks generator
 * settings. The builders create an object through the context under the given parent, place it,
 * then attach a renderer or a collider; a visible solid takes box() followed by makeSolid(). The
 * check functions return an empty string on success or the first problem as text, so callers can
 * pass the result straight on.
 */
#include "platform/gen/GenShapes.h"

#include "platform/gen/CityGrid.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/look/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"

#include <fmt/format.h>

#include <cmath>

namespace nr::gen {

// Each byte is shifted down, masked and divided by 255, so 0x173A1E gives 23, 58 and 30 over 255.
// Bits above the lowest 24 are ignored and alpha is 1.
Color rgb(uint32_t hex) {
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f,
            1};
}

Material flat(Color color, std::string texture) {
    Material m;
    m.color = color;
    m.texture = std::move(texture);
    return m;
}

Material glowing(Color color, Color emission, float intensity) {
    Material m;
    m.color = color;
    m.emissionColor = emission;
    m.emissionIntensity = intensity;
    m.enableKeyword("_EMISSION");
    return m;
}

SceneObject* box(GeneratorContext& ctx, SceneObject* parent, std::string name, Vec3 centre, Vec3 size,
                 const Material& material) {
    SceneObject* o = ctx.create(std::move(name), parent);
    o->setLocalPosition(centre);
    o->setLocalScale(size);
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = "box";
    r->materials = {material};
    return o;
}

BoxCollider* makeSolid(SceneObject* o) {
    auto* c = o->addComponent<BoxCollider>();
    c->size = PositiveVec3(1, 1, 1);  // the object's scale makes it the box's size
    return c;
}

// Unlike box(), the size goes into the collider and the object's scale is left alone.
SceneObject* solidVolume(GeneratorContext& ctx, SceneObject* parent, std::string name, Vec3 centre,
                         Vec3 size) {
    SceneObject* o = ctx.create(std::move(name), parent);
    o->setLocalPosition(centre);
    auto* c = o->addComponent<BoxCollider>();
    c->size = PositiveVec3(size);
    return o;
}

SceneObject* prop(GeneratorContext& ctx, SceneObject* parent, std::string name, Vec3 position, float yaw,
                  const std::string& mesh, std::vector<Material> materials) {
    SceneObject* o = ctx.create(std::move(name), parent);
    o->setLocalPosition(position);
    if (yaw != 0) o->setLocalRotation(Quat::euler(0, yaw, 0));
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = mesh;
    r->materials = std::move(materials);
    return o;
}

// atan2 takes x first, so +z gives 0, +x gives 90 and -x gives -90 degrees.
float yawTowards(Vec3 d) {
    float yaw = std::atan2(d.x, d.z) * kRad2Deg;
    // Rounding noise becomes exactly 0, which lets prop() skip the rotation through its exact
    // test.
    return std::fabs(yaw) < 1e-4f ? 0.0f : yaw;
}

// Circles are packed as x, z, radius, so c.y is a z coordinate and c.z the radius. The rim counts
// as inside.
bool inAnyCircle(const std::vector<Vec3>& circles, Vec3 p) {
    for (Vec3 c : circles) {
        float dx = p.x - c.x, dz = p.z - c.y;
        if (dx * dx + dz * dz <= c.z * c.z) return true;
    }
    return false;
}

std::string checkCircles(const std::vector<Vec3>& circles, const char* field) {
    for (size_t i = 0; i < circles.size(); ++i)
        if (!(circles[i].z >= 0))
            return fmt::format("{}[{}] is [x, z, radius]: the radius must not be negative, found {}", field,
                               i, circles[i].z);
    return {};
}

// The pointer is tested first because the next check calls through it.
std::string checkGrid(const RoadGridGenerator* grid) {
    if (!grid) return "grid must name the city's RoadGridGenerator (\"#id\")";
    if (std::string bad = grid->validate(); !bad.empty()) return "grid: " + bad;
    return {};
}

std::string checkBlocks(const std::vector<Vec2>& blocks, const CityGrid& g, const char* field) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        Vec2 b = blocks[i];
        // The floor tests come before the casts: [2.5, 1] is refused rather than cut down to block
        // [2, 1].
        if (b.x != std::floor(b.x) || b.y != std::floor(b.y) || !g.hasBlock(int(b.x), int(b.y)))
            return fmt::format("{}[{}] must be a block [column, row] of the {} x {} grid, found [{}, {}]",
                               field, i, g.columns, g.rows, b.x, b.y);
    }
    return {};
}

// The casts drop fractions, so entries should have passed checkBlocks() first; otherwise 2.5 would
// match column 2.
bool listsBlock(const std::vector<Vec2>& blocks, int column, int row) {
    for (Vec2 b : blocks)
        if (int(b.x) == column && int(b.y) == row) return true;
    return false;
}

// Both limits are allowed. NaN fails both comparisons and is reported.
std::string checkRange(float v, float lo, float hi, const char* field) {
    if (v >= lo && v <= hi) return {};
    return fmt::format("{} must be {} to {}, found {}", field, lo, hi, v);
}

}  // namespace nr::gen
