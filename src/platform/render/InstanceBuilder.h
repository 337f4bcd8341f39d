#pragma once
// Turns renderers into instance records: a primitive is one instance, a model one per part, with the
// part's material or the renderer's material slot it names.

#include "platform/render/DrawInstance.h"

#include <memory>
#include <vector>

namespace nr {
class MeshRenderer;
struct Material;
struct Model;
}  // namespace nr

namespace nr::render {

class InstanceBuilder {
  public:
    /// Appends the instances of one renderer; `model` is its model (nullptr for a primitive).
    static void append(const MeshRenderer& renderer, const Model* model, std::vector<InstanceRecord>& out);
    /// One instance of `primitive` with `material` at the world matrix `world`; `seed` varies pulses
    /// and window patterns between objects.
    static InstanceRecord make(Primitive primitive, const Mat4& world, const Material& material,
                               uint32_t seed, bool castShadows, bool receiveShadows);
    /// The world bounds of a primitive under a matrix.
    static void bounds(Primitive primitive, const Mat4& world, Vec3& min, Vec3& max);
};

}  // namespace nr::render
