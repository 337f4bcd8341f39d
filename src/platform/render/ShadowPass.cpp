/*
 * Keeps a depth map of the static casters and, each frame, patches it into the map that is sampled
 * and draws the moving casters on top. init() must come first, with a GL context current; render()
 * then chooses between redrawing the static part at once, drawing a slice of its successor, or
 * reusing it. The matrices, centre and volume describe the static part in use and change only
 * together with it, so the moving casters and the world shader always agree with its texels. The
 * dirty rectangle carries one frame's moving area into the next frame's repair.
 */
#include "platform/render/ShadowPass.h"

#include "platform/render/MovingPass.h"
#include "platform/render/PrimitiveBuffers.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderMath.h"
#include "platform/render/StaticGeometryPass.h"
#include "platform/render/WorldPrograms.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

namespace {

// Overwrites the name in tex without freeing it, so the caller must hold no texture there, and
// leaves the new one bound, which init() relies on. The sampled map and the static parts all come
// from here because a depth blit needs both sides in the same format.
void depthTexture(GLuint& tex, int size) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Sixteen bits: a centimetre of the 600 m the map spans in depth, and half the memory of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    // One texel per test: a filtered test reads four, and the moon's soft shadows hardly show it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Outside the square a lookup meets the border's depth of 1, which a reference of at most 1
    // always passes, so ground beyond the map is lit instead of repeating the edge texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Needed for sampler2DShadow: a lookup returns the result of comparing the reference with the
    // stored depth, 1 for lit, and not the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

}  // namespace

// Goes on after an incomplete framebuffer, so the full set of objects exists either way and
// release() can free it; error is written only on failure.
bool ShadowPass::init(std::string& error) {
    bool ok = true;
    for (auto [tex, fbo] : {std::pair{&map_, &mapFbo_}, std::pair{&static_, &staticFbo_}}) {
        depthTexture(*tex, kSize);
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *tex, 0);
        // With no colour attachment, the default draw and read buffers would leave the framebuffer
        // incomplete in OpenGL 3.3.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // The next static part's texture exists only while it is drawn.
    glGenFramebuffers(1, &nextFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, nextFbo_);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    depthTexture(none_, 1);
    const float one = 1;
    // Replaces the image of the texture still bound by depthTexture() with one texel at depth 1,
    // which every reference up to 1 passes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
    if (!ok) error = "render targets for the shadow map are not supported";
    return ok;
}

// GL ignores the name 0, so objects never made, or already released, need no check.
void ShadowPass::release() {
    GLuint textures[] = {map_, static_, next_, none_};
    glDeleteTextures(4, textures);
    GLuint fbos[] = {mapFbo_, staticFbo_, nextFbo_};
    glDeleteFramebuffers(3, fbos);
    map_ = static_ = next_ = none_ = mapFbo_ = staticFbo_ = nextFbo_ = 0;
    staticValid_ = on_ = preparing_ = false;
}

// Leaves nextFbo_ bound when it had a texture to free, so callers bind their own target
// afterwards.
void ShadowPass::dropNext() {
    preparing_ = false;
    if (!next_) return;
    // Off its framebuffer first, or the texture would outlive its name.
    glBindFramebuffer(GL_FRAMEBUFFER, nextFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(1, &next_);
    next_ = 0;
}

ShadowPass::Placement ShadowPass::place(Vec3 centre, Vec3 sunDir) {
    // One square round what the camera looks at, on whole texels so that edges do not crawl.
    Placement p;
    p.centre = centre;
    // A light within about 8 degrees of vertical is nearly parallel to the up vector, which would
    // leave the rotation undefined, so forward takes its place.
    const Quat rot = Quat::lookRotation(-sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    const Mat4 lightView = viewMatrix({0, 0, 0}, rot);
    Vec3 c = lightView.transformPoint(centre);
    const float texel = 2 * kRadius / float(kSize);
    // A texel is 140 / 1024, about 0.137 m; a centre at x = 10 falls in texel 73 and moves to
    // 9.98.
    c.x = std::floor(c.x / texel) * texel, c.y = std::floor(c.y / texel) * texel;
    const Mat4 lightProj = Mat4::orthographic(c.x - kRadius, c.x + kRadius, c.y - kRadius, c.y + kRadius,
                                              -c.z - kDepth, -c.z + kDepth);
    p.viewProj = lightProj * lightView;
    // Takes clip coordinates from -1..1 to the 0..1 of texture lookups: -1 becomes 0 and 0 becomes
    // 0.5.
    Mat4 bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    p.matrix = bias * p.viewProj;
    p.area = Frustum::fromMatrix(p.viewProj);
    return p;
}

void ShadowPass::render(const View& main, const Environment& env, StaticGeometryPass& city,
                        MovingPass& moving, PrimitiveBuffers& meshes, WorldPrograms& programs,
                        RenderStats& stats) {
    on_ = false;
    if (env.shadowStrength <= 0 || (env.sunColor.r + env.sunColor.g + env.sunColor.b) <= 0.001f) {
        // The next frame with light then redraws the static part at once and drops any half-drawn
        // successor.
        staticValid_ = false;
        return;
    }
    // The scissor would also cut the clears and the blit below, and a depth mask left off would
    // block the clears.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.6f, 3.0f);

    const Vec3 centre = main.pos + main.forward * (kRadius * 0.5f);
    const float moved = distance(centre, centre_);
    // The light counts as turned after about 0.8 degrees, measured from the direction last stored,
    // so slow drift adds up until it triggers.
    const bool recentre = !staticValid_ || moved > kRecentre || dot(env.sunDir, sun_) < 0.9999f ||
                          cityVersion_ != city.version();
    // Only the faces towards the light are listed, whatever their winding.
    glDisable(GL_CULL_FACE);
    if (recentre) {
        const Placement p = place(centre, env.sunDir);
        centre_ = p.centre, viewProj_ = p.viewProj, matrix_ = p.matrix, area_ = p.area;
        sun_ = env.sunDir, cityVersion_ = city.version();
        glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
        glViewport(0, 0, kSize, kSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        programs.shadowCity().use();
        glUniformMatrix4fv(programs.shadowCityVP(), 1, GL_FALSE, viewProj_.m);
        city.drawCasters(area_, env.sunDir, programs, stats);
        staticValid_ = true;
        dropNext();
        // The whole map is marked, since every texel of the sampled copy now belongs to the old
        // placement.
        dirty_[0] = 0, dirty_[1] = 0, dirty_[2] = kSize, dirty_[3] = kSize;
    } else if (preparing_ || moved > kPrepare) {
        if (!preparing_) {
            nextPlace_ = place(centre, env.sunDir);
            depthTexture(next_, kSize);
            glBindFramebuffer(GL_FRAMEBUFFER, nextFbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, next_, 0);
            nextBatch_ = 0;
            // With 600 casters a step draws about 50; the floor of 1 keeps a nearly empty area
            // from getting a budget of zero.
            nextBudget_ = std::max<size_t>(city.casterCount(nextPlace_.area) / kSteps, 1);
            preparing_ = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, nextFbo_);
        glViewport(0, 0, kSize, kSize);
        // Cleared on the first step only, as later steps add to the depth already there.
        if (nextBatch_ == 0) glClear(GL_DEPTH_BUFFER_BIT);
        programs.shadowCity().use();
        glUniformMatrix4fv(programs.shadowCityVP(), 1, GL_FALSE, nextPlace_.viewProj.m);
        nextBatch_ = city.drawCasters(nextPlace_.area, env.sunDir, programs, stats, nextBatch_, nextBudget_);
        if (nextBatch_ >= city.batchCount()) {
            // Texture and framebuffer swap together because the attachment belongs to the
            // framebuffer; dropNext() then frees the old static part.
            std::swap(static_, next_);
            std::swap(staticFbo_, nextFbo_);
            centre_ = nextPlace_.centre, viewProj_ = nextPlace_.viewProj, matrix_ = nextPlace_.matrix;
            area_ = nextPlace_.area;
            dropNext();
            dirty_[0] = 0, dirty_[1] = 0, dirty_[2] = kSize, dirty_[3] = kSize;
        }
    }
    glEnable(GL_CULL_FACE);

    // Put back the static shadows where the moving casters were, then draw them where they are now.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mapFbo_);
    if (dirty_[2] > dirty_[0] && dirty_[3] > dirty_[1])
        glBlitFramebuffer(dirty_[0], dirty_[1], dirty_[2], dirty_[3], dirty_[0], dirty_[1], dirty_[2],
                          dirty_[3], GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, mapFbo_);
    glViewport(0, 0, kSize, kSize);
    // Starts inside out, so with no moving casters the rectangle ends up as 1023 to 2, which
    // counts as empty and skips both the draw and the next blit.
    float x0 = 2, y0 = 2, x1 = -2, y1 = -2;
    for (const InstanceBatch& b : moving.opaque()) {
        if (b.instances.empty() || b.transparent || b.casters == 0) continue;
        for (const InstanceData& d : b.instances) {
            if (int(d.params2[3]) & kNoCast) continue;
            const Vec3 c{d.row0[3], d.row1[3], d.row2[3]};
            // A generous square round the instance: its largest axis either way.
            float r = 0;
            for (int k = 0; k < 3; ++k)
                r = std::max(
                    r, std::sqrt(d.row0[k] * d.row0[k] + d.row1[k] * d.row1[k] + d.row2[k] * d.row2[k]));
            const Vec3 p = viewProj_.transformPoint(c);
            // Half the square's side in clip units: an axis of length 5 gives 9 / 70, about 0.13,
            // or 66 texels either way.
            const float rr = r * 1.8f / kRadius;
            x0 = std::min(x0, p.x - rr), y0 = std::min(y0, p.y - rr);
            x1 = std::max(x1, p.x + rr), y1 = std::max(y1, p.y + rr);
        }
    }
    auto texelOf = [](float ndc) { return std::clamp(int((ndc * 0.5f + 0.5f) * float(kSize)), 0, kSize); };
    dirty_[0] = texelOf(x0) - 1, dirty_[1] = texelOf(y0) - 1, dirty_[2] = texelOf(x1) + 2,
    dirty_[3] = texelOf(y1) + 2;
    // The margins can step past the map's edge by a texel or two, and the blit must stay inside
    // it.
    for (int& v : dirty_) v = std::clamp(v, 0, kSize);
    if (dirty_[2] > dirty_[0] && dirty_[3] > dirty_[1]) {
        programs.shadowMoving().use();
        glUniformMatrix4fv(programs.shadowMovingVP(), 1, GL_FALSE, viewProj_.m);
        moving.drawCasters(meshes, stats);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    on_ = true;
}

}  // namespace nr::render
