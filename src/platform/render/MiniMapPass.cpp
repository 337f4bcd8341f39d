/*
 * Draws the static city from above into one square texture kept between frames, and places
 * mini-map requests on it. begin() makes the target on first use, notes the two versions the
 * picture stands for, and leaves the framebuffer bound with a depth buffer attached; end() drops
 * that depth and unbinds, so the drawing belongs between the two. stale() compares against the
 * noted versions and window() divides by the square begin() stored, so both speak of the last
 * begin().
 */
#include "platform/render/MiniMapPass.h"

#include "platform/render/RenderMath.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

void MiniMapPass::attachDepth() {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

void MiniMapPass::detachDepth() {
    // Only while the picture is drawn: 4 MB the rest of the time for nothing.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
}

// Once a try has failed, this returns false without trying again, so the error is logged once
// until release() clears the flag.
bool MiniMapPass::ensureTarget() {
    if (fbo_ || failed_) return fbo_ != 0;
    // Made when a scene first shows a mini-map: most scenes never do.
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    // The check needs the depth attached, as it will be when drawing. detachDepth() acts on the
    // bound framebuffer, so it must come before the unbinding.
    attachDepth();
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    detachDepth();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        logError(
            "renderer: the mini-map's picture cannot be drawn here (its render target is not supported)");
        // release() clears failed_ too, so the flag is set after it; the other way round each
        // begin() would try and log again.
        release();
        failed_ = true;
    }
    return ok;
}

void MiniMapPass::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = tex_ = depth_ = 0;
    valid_ = failed_ = false;
}

bool MiniMapPass::stale(uint64_t cityVersion, uint64_t poolVersion) const {
    return !failed_ && (!valid_ || city_ != cityVersion || pools_ != poolVersion);
}

bool MiniMapPass::begin(Vec3 mn, Vec3 mx, uint64_t cityVersion, uint64_t poolVersion, View& v) {
    if (!ensureTarget()) return false;
    city_ = cityVersion, pools_ = poolVersion;
    valid_ = true;
    // A square round the static city, seen straight down, north up.
    size_ = std::max(mx.x - mn.x, mx.z - mn.z) + 20;
    // The square is centred on the box, with the longer side plus 20 as its size. For x 0 .. 400
    // and z 0 .. 300 the size is 420, minX_ is -10 and minZ_ is -60.
    minX_ = (mn.x + mx.x - size_) * 0.5f, minZ_ = (mn.z + mx.z - size_) * 0.5f;
    const float half = size_ * 0.5f;
    v = View{};
    v.map = true;
    v.w = v.h = kSize;
    // From height 600, the near and far distances of 1 and 1200 take in heights from 599 down to
    // -600.
    v.pos = {minX_ + half, 600, minZ_ + half};
    const Quat down = Quat::euler(90, 0, 0);
    v.forward = down * Vec3::forward();
    v.view = viewMatrix(v.pos, down);
    v.farDist = 1200;
    v.proj = Mat4::orthographic(-half, half, -half, half, 1, v.farDist);
    v.viewProj = v.proj * v.view;
    v.frustum = Frustum::fromMatrix(v.viewProj);
    v.clear = CameraClear::Color;
    v.clearColor = {0.05f, 0.06f, 0.1f, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    attachDepth();
    return true;
}

void MiniMapPass::end() {
    detachDepth();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool MiniMapPass::window(const MiniMapRequest& r, float uv[8]) const {
    // Turned with the heading it asks for, so the markers the mini-map places land on what they mark.
    const Quat turn = Quat::axisAngle(Vec3::up(), r.yaw);
    const float range = std::max(1.0f, r.range);
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        // The range is half the window's side. With minX_ -10, size_ 420, centre x 200, range 50
        // and no turn, u runs from 160 / 420 = 0.38 to 260 / 420 = 0.62. Nothing is clamped, so a
        // window past the square gives coordinates outside 0 .. 1.
        const Vec3 w = r.centre + turn * Vec3{corners[i][0] * range, 0, corners[i][1] * range};
        uv[i * 2] = (w.x - minX_) / size_;
        uv[i * 2 + 1] = (w.z - minZ_) / size_;
    }
    return valid_;
}

}  // namespace nr::render
