#pragma once
// Small builders the city generators share: boxes with a look, invisible solids, props from models.
// Everything is placed in the local space of `parent`.

#include "platform/look/Material.h"
#include "platform/math/Math.h"
#include "platform/scene/Generator.h"

#include <string>
#include <vector>

namespace nr {

class BoxCollider;
class RoadGridGenerator;
struct CityGrid;

namespace gen {

/// A colour from 0xRRGGBB.
Color rgb(uint32_t hex);
/// A plain material: colour, optional emission and named texture.
Material flat(Color color, std::string texture = {});
Material glowing(Color color, Color emission, float intensity);

/// A visible box: an object scaled to `size` at `centre`, drawn with `material`. No collider.
SceneObject* box(GeneratorContext& ctx, SceneObject* parent, std::string name, Vec3 centre, Vec3 size,
                 const Material& material);
/// Makes a box from box() solid: a collider filling it.
BoxCollider* makeSolid(SceneObject* box);
/// An invisible solid box (walls, river bed).
SceneObject* solidVolume(GeneratorContext& ctx, SceneObject* parent, std::string name, Vec3 centre,
                         Vec3 size);
/// A prop drawn from content/models/<mesh>.json at `position`, its forward (+z) turned by `yaw` degrees.
SceneObject* prop(GeneratorContext& ctx, SceneObject* parent, std::string name, Vec3 position, float yaw,
                  const std::string& mesh, std::vector<Material> materials = {});
/// Yaw in degrees that turns +z towards `direction` (on the ground plane).
float yawTowards(Vec3 direction);
/// True when (x, z) lies within one of `circles`, each [x, z, radius].
bool inAnyCircle(const std::vector<Vec3>& circles, Vec3 point);
/// Empty when every circle has a radius of zero or more, else what is wrong (for validate()).
std::string checkCircles(const std::vector<Vec3>& circles, const char* field);

/// Empty when `grid` is set and sound, else what is wrong (for validate() of the generators that read it).
std::string checkGrid(const RoadGridGenerator* grid);
/// Empty when every entry of `blocks` ([column, row]) is a block of the grid, else what is wrong.
std::string checkBlocks(const std::vector<Vec2>& blocks, const CityGrid& grid, const char* field);
bool listsBlock(const std::vector<Vec2>& blocks, int column, int row);
/// Empty when lo <= v <= hi, else "<field> must be lo to hi, found v".
std::string checkRange(float v, float lo, float hi, const char* field);

}  // namespace gen
}  // namespace nr
