#pragma once
// The surface patterns on the GPU: one texture array, a layer per pattern, each drawn (on the CPU, in
// parallel) the first time something uses it. The average of each drawn pattern is kept for surfaces
// too far away to show more of it.

#include "platform/math/Math.h"
#include "platform/render/DrawInstance.h"

#include <epoxy/gl.h>

#include <vector>

namespace nr::render {

class PatternTextures {
  public:
    void init();
    void release();
    GLuint texture() const { return texture_; }
    /// Draws the layers that are not drawn yet.
    void ensure(const std::vector<int>& layers);
    /// Draws the layers these instances use.
    void ensureFor(const std::vector<InstanceRecord>& records);
    /// The average colour (and alpha) of a drawn layer; white for one not drawn.
    Color mean(int layer) const;

  private:
    GLuint texture_ = 0;
    std::vector<bool> ready_;
    std::vector<Color> mean_;
};

}  // namespace nr::render
