#pragma once
// The moon's (or sun's) shadow map: a square round what the main camera looks at. The static city's
// part is drawn once and kept until the view moves away, the light turns or the city changes; each
// frame the moving casters are drawn over a copy of it, where they are now, after the texels they
// covered last frame are put back. As the view nears the edge of the kept part, the next one is drawn
// round where it is now a few blocks a frame, beside the one in use, and takes over when complete: drawn
// at once it made one frame in a hundred and fifty twice as slow.

#include "platform/math/Math.h"
#include "platform/render/Frustum.h"

#include <epoxy/gl.h>

#include <string>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class MovingPass;
class PrimitiveBuffers;
class StaticGeometryPass;
class WorldPrograms;
struct Environment;
struct View;

class ShadowPass {
  public:
    static constexpr int kSize = 1024;
    static constexpr float kRadius = 70;    // metres of the square's half side
    static constexpr float kDepth = 300;    // metres of depth either side of its centre
    static constexpr float kRecentre = 32;  // the static part is drawn again when the view moved this far
    static constexpr float kPrepare = 20;   // the next one is begun when it moved this far
    static constexpr int kSteps = 12;       // frames the next one is drawn over

    bool init(std::string& error);
    void release();
    /// Draws this frame's map round `main`; none when the light casts no shadow.
    void render(const View& main, const Environment& env, StaticGeometryPass& city, MovingPass& moving,
                PrimitiveBuffers& meshes, WorldPrograms& programs, RenderStats& stats);
    /// True when this frame has a shadow map.
    bool on() const { return on_; }
    /// World to shadow-map texture coordinates and depth.
    const Mat4& matrix() const { return matrix_; }
    /// The volume the map covers (meaningful while on()).
    const Frustum& area() const { return area_; }
    /// The map to sample: this frame's, or a stand-in that never shadows.
    GLuint texture() const { return on_ ? map_ : none_; }
    GLuint noShadow() const { return none_; }
    /// No map this frame, and the static part forgotten.
    void invalidate() { staticValid_ = on_ = false; }

  private:
    /// Where the static part of a map round `centre` lies: its matrices and volume.
    struct Placement {
        Vec3 centre;
        Mat4 viewProj, matrix;
        Frustum area;
    };
    static Placement place(Vec3 centre, Vec3 sunDir);
    /// Forgets the next static part, and frees its texture (two megabytes, needed a few frames in 150).
    void dropNext();

    GLuint map_ = 0, mapFbo_ = 0, static_ = 0, staticFbo_ = 0, none_ = 0;
    GLuint next_ = 0, nextFbo_ = 0;  // the static part being drawn round where the view is now
    Placement nextPlace_;
    size_t nextBatch_ = 0;   // the first block not drawn into it yet
    size_t nextBudget_ = 1;  // casters drawn into it a frame
    bool preparing_ = false;
    bool on_ = false;
    Mat4 matrix_, viewProj_;
    Frustum area_;
    bool staticValid_ = false;
    Vec3 centre_, sun_;
    uint64_t cityVersion_ = 0;
    int dirty_[4] = {0, 0, 0, 0};  // texels the moving casters covered last frame: x0, y0, x1, y1
};

}  // namespace nr::render
