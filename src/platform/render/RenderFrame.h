#pragma once
// What the passes of one frame share: the lighting worked out from the scene, the picture being drawn
// (a camera's view or the mini-map's), the counters they add to and the profiling marks between them.

#include "platform/look/Camera.h"
#include "platform/look/RenderSettings.h"
#include "platform/math/Math.h"
#include "platform/render/Frustum.h"
#include "platform/render/Renderer.h"

#include <chrono>

namespace nr::render {

/// The lighting of the frame, from the scene's render settings and its sun.
struct Environment {
    Color ambient{0.1f, 0.1f, 0.18f, 1};
    Vec3 sunDir{0, 1, 0};  // towards the light
    Color sunColor = Color::black();
    float shadowStrength = 0;
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f, fogStart = 0, fogEnd = 300;
    Color fogColor{0.06f, 0.05f, 0.14f, 1};
    Color skyTop, skyHorizon, skyGround;
    float stars = 1;
    float night = 1;
    float reflection = 1;

    /// Distance beyond which fog leaves less than 2% of a surface: nothing there is worth drawing.
    float fogCutoff() const;
};

/// One picture drawn through one camera (or the mini-map's picture of the city).
struct View {
    Vec3 pos, forward;
    Mat4 view, proj, viewProj;
    Frustum frustum;
    float farDist = 1000;
    int x = 0, y = 0, w = 1, h = 1;
    CameraClear clear = CameraClear::Sky;
    Color clearColor;
    bool map = false;  // the mini-map: no fog, shadows, sky, moving objects or effects

    /// The view of a camera over a target of w x h pixels, reaching no farther than the fog lets one see.
    static View ofCamera(const Camera& cam, int w, int h, const Environment& env);
};

/// A corner of a quad that faces the eye (halos round lights, particles).
struct BillboardVertex {
    float cx, cy, cz;  // centre
    float ox, oy;      // the corner's offset in metres
    float add;         // 1: light added over what is behind, 0: covering it
    float r, g, b, a;
};

/// Distance from a point to a box (0 inside).
float boxDistance(Vec3 p, Vec3 mn, Vec3 mx);
float luma(Color c);

/// The stage marks of NR_RENDER_PROFILE: with it set, each mark waits for the GPU and adds the time since
/// the last mark to its stage.
class StageClock {
  public:
    enum Stage { Prepare, Shadows, MiniMap, Opaque, Moving, Sky, Transparent, Glows, Overlay };
    static_assert(Overlay + 1 == RenderStats::kStages);

    void enable(bool on) { on_ = on; }
    bool enabled() const { return on_; }
    /// Waits for the GPU and starts timing.
    void start();
    void mark(Stage s, RenderStats& stats);

  private:
    bool on_ = false;
    std::chrono::steady_clock::time_point since_{};
};

}  // namespace nr::render
