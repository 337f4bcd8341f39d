/*
 * Turns a camera and the frame's fog into the values needed to draw one picture: pixel rectangle,
 * matrices, frustum and reach. ofCamera takes its far limit from fogCutoff, so fog shortens both
 * the projection and the culling volume. The stage clock is separate: start sets the reference
 * time, and each mark charges the time since then to a stage and resets it.
 */
#include "platform/render/RenderFrame.h"

#include "platform/render/RenderMath.h"
#include "platform/scene/SceneObject.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace nr::render {

float Environment::fogCutoff() const {
    if (!fog) return 1e9f;
    switch (fogMode) {
        case FogMode::Linear:
            // The constants solve for about 2% visibility: exp(-3.9) and exp(-1.98 * 1.98) are
            // both near 0.02. Squared fog of density 0.01 thus ends at 198. The lower bounds avoid
            // dividing by zero.
            return std::max(fogEnd, 1.0f);
        case FogMode::Exponential:
            return 3.9f / std::max(fogDensity, 1e-5f);
        case FogMode::ExponentialSquared:
            return 1.98f / std::max(fogDensity, 1e-5f);
    }
    return 1e9f;
}

View View::ofCamera(const Camera& cam, int w, int h, const Environment& env) {
    View v;
    const ViewportRect& r = cam.rect;
    float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
    v.x = int(std::lround(x0 * float(w))), v.y = int(std::lround(y0 * float(h)));
    // Subtracts rounded edges instead of rounding the width, so adjoining cameras share an edge:
    // halves of 101 pixels become 51 and 50. The minimum of 1 keeps the aspect ratio finite.
    v.w = std::max(1, int(std::lround(x1 * float(w))) - v.x);
    v.h = std::max(1, int(std::lround(y1 * float(h))) - v.y);
    const SceneObject* o = cam.object();
    v.pos = o->position();
    v.forward = o->forward();
    v.view = viewMatrix(v.pos, o->rotation());
    float aspect = float(v.w) / float(v.h);
    float nearZ = std::max(0.01f, cam.nearClipPlane);
    v.farDist = std::min(std::max(cam.farClipPlane, nearZ + 1), env.fogCutoff());
    v.proj = cam.orthographic
                 ? Mat4::orthographic(-cam.orthographicSize * aspect, cam.orthographicSize * aspect,
                                      -cam.orthographicSize, cam.orthographicSize, nearZ, v.farDist)
                 : Mat4::perspective(std::clamp(cam.fieldOfView, 1.0f, 179.0f), aspect, nearZ, v.farDist);
    v.viewProj = v.proj * v.view;
    v.frustum = Frustum::fromMatrix(v.viewProj);
    v.clear = cam.clearFlags;
    v.clearColor = cam.clearColor;
    return v;
}

float boxDistance(Vec3 p, Vec3 mn, Vec3 mx) {
    // At most one of the two differences is positive per axis, so inside the slab the axis adds 0.
    float dx = std::max({mn.x - p.x, 0.0f, p.x - mx.x});
    float dy = std::max({mn.y - p.y, 0.0f, p.y - mx.y});
    float dz = std::max({mn.z - p.z, 0.0f, p.z - mx.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float luma(Color c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

void StageClock::start() {
    if (!on_) return;
    glFinish();
    since_ = std::chrono::steady_clock::now();
}

void StageClock::mark(Stage s, RenderStats& stats) {
    if (!on_) return;
    // GL commands are queued; without this wait the time would cover their submission, not their
    // execution.
    glFinish();
    auto now = std::chrono::steady_clock::now();
    // Adds up, so a stage marked several times collects its total.
    stats.stageMs[s] += std::chrono::duration<double, std::milli>(now - since_).count();
    since_ = now;
}

}  // namespace nr::render
