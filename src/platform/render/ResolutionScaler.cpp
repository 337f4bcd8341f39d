/*
 * Draws the 3D views at a share of the window's size and stretches the picture over the window
 * afterwards. In each frame choose() comes first and settles share and size; bindTarget() then
 * binds the window or an offscreen target by that decision, and present() brings the target to the
 * window. The later calls read the size and the scaled flag that choose() left behind, so the
 * order must hold.
 */
#include "platform/render/ResolutionScaler.h"

#include "platform/render/Renderer.h"
#include "platform/render/Shaders.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

bool ResolutionScaler::init(std::string& error) {
    if (!present_.build("present", shaders::kPresentVertex, shaders::kPresentFragment, "", error))
        return false;
    present_.use();
    // Texture unit 4, the one present() binds the picture to; the program must be in use for the
    // uniform to reach it.
    glUniform1i(present_.loc("uScene"), 4);
    scaleLoc_ = present_.loc("uScale");
    // A core profile draws nothing without a vertex array bound, even one with no attributes.
    glGenVertexArrays(1, &vao_);
    return true;
}

void ResolutionScaler::release() {
    present_.release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    vao_ = fbo_ = tex_ = depth_ = 0;
    // With the size and ids at zero, the next target() makes everything anew.
    targetW_ = targetH_ = 0;
}

void ResolutionScaler::setShare(float share) {
    setting_ = std::max(0.0f, share);
    // Zero and below mean automatic, which starts at full size; a fixed 0.1 is raised to 0.25.
    share_ = share > 0 ? std::clamp(share, 0.25f, 1.0f) : 1.0f;
    chooser_.reset();
    last_ = {};
}

void ResolutionScaler::adapt(bool measure) {
    if (setting_ > 0) {
        share_ = std::clamp(setting_, 0.25f, 1.0f);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first measured frame has no predecessor, so it only notes the time and keeps the share.
    if (measure && last_.time_since_epoch().count() != 0)
        share_ = chooser_.frame(std::chrono::duration<double, std::milli>(now - last_).count());
    if (measure) last_ = now;
}

GLuint ResolutionScaler::target(int w, int h) {
    // Made at the window's full size; smaller pictures use its lower left corner, so changing the
    // share costs nothing.
    if (w <= targetW_ && h <= targetH_ && fbo_) return fbo_;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &tex_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unfiltered: half the cost of a filtered stretch on a software rasteriser, and crisp; the overlay
    // on top is drawn at full size anyway.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    targetW_ = w, targetH_ = h;
    return fbo_;
}

void ResolutionScaler::choose(int fullW, int fullH, bool measure, int& w, int& h) {
    adapt(measure);
    scaled_ = share_ < 0.999f;
    // At 0.75 a window of 1366 x 768 gives 1025 x 576 (1024.5 rounds up); a tiny window still gets
    // one pixel.
    w = scaled_ ? std::max(1, int(std::lround(float(fullW) * share_))) : fullW;
    h = scaled_ ? std::max(1, int(std::lround(float(fullH) * share_))) : fullH;
    w_ = w, h_ = h;
}

void ResolutionScaler::bindTarget(int fullW, int fullH) {
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_ ? target(fullW, fullH) : 0);
}

void ResolutionScaler::present(int fullW, int fullH, RenderStats& stats) {
    // Bound even when nothing was scaled, since the overlay draws next.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!scaled_) return;
    // Stretched over the window by drawing it (a scaled blit costs several times as much here).
    glViewport(0, 0, fullW, fullH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    present_.use();
    // Divided by the target's size, not the window's: the target stays larger after the window
    // shrinks. A picture 750 wide in a target 1280 wide gives about 0.586.
    glUniform2f(scaleLoc_, float(w_) / float(targetW_), float(h_) / float(targetH_));
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Clearing depth obeys this mask too, so it must not stay off.
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}

}  // namespace nr::render
