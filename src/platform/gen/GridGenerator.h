#pragma once
// A rectangular grid of cells: copies of a template, or plain objects of a given size (the renderer or a
// later generator gives them a look). Mostly for tests and simple props.

#include "platform/math/Math.h"
#include "platform/scene/Generator.h"

#include <string>

namespace nr {

class GridGenerator : public Generator {
  public:
    int rows = 1;
    int columns = 1;
    /// Distance between neighbouring cells along X (columns) and Z (rows).
    float spacing = 1;
    /// Name of a template to copy into every cell; empty: plain objects scaled to `size`.
    std::string cell;
    Vec3 size = Vec3::one();
    /// Random offset of each cell, up to this distance along X and Z.
    float jitter = 0;

    void generate(SceneObject& self, GeneratorContext& ctx) override;
    std::string validate() const override;
};

}  // namespace nr
