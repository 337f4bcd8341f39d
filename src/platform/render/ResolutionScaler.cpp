#include "platform/render/ResolutionScaler.h"

#include "platform/render/Renderer.h"
#include "platform/render/Shaders.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace nr::render {

bool ResolutionScaler::init(std::string& error) {
    if (!present_.build("present", shaders::kPresentVertex, shaders::kPresentFragment, "", error))
        return false;
    present_.use();
    glUniform1i(present_.loc("uScene"), 4);
    scaleLoc_ = present_.loc("uScale");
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
    targetW_ = targetH_ = 0;
}

void ResolutionScaler::setShare(float share) {
    setting_ = std::max(0.0f, share);
    share_ = share > 0 ? std::clamp(share, 0.25f, 1.0f) : 1.0f;
    frameMs_ = fullMs_ = 0;
    sinceChange_ = holdFull_ = 0;
    recent_.clear();
    last_ = {};
}

namespace {

// The shares the automatic scaler steps between. Below full size the views are stretched, which costs a
// pass over the window: the first step down is a long one, so that it pays for that pass.
constexpr float kShares[] = {1.0f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f};
constexpr int kRungs = int(std::size(kShares));
constexpr double kBudgetMs = 16.7;  // 60 frames a second
constexpr int kJudgeFrames = 24;    // after the first step down, the frames it has to show it pays

int rungOf(float share) {
    int best = 0;
    for (int i = 0; i < kRungs; ++i)
        if (std::fabs(kShares[i] - share) < std::fabs(kShares[best] - share)) best = i;
    return best;
}

}  // namespace

double ResolutionScaler::recentMedian(int frames) const {
    const int n = std::min({frames, int(recent_.size()), sinceChange_});
    if (n <= 0) return 0;
    std::vector<double> last(recent_.end() - n, recent_.end());
    std::nth_element(last.begin(), last.begin() + n / 2, last.end());
    return last[size_t(n / 2)];
}

void ResolutionScaler::adapt(bool measure) {
    if (setting_ > 0) {
        share_ = std::clamp(setting_, 0.25f, 1.0f);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (measure && last_.time_since_epoch().count() != 0) {
        // Medians of the frames since the last change: one slow frame (a shadow map drawn again, the
        // machine busy for a moment) moves nothing.
        recent_.push_back(std::min(std::chrono::duration<double, std::milli>(now - last_).count(), 100.0));
        if (recent_.size() > size_t(kJudgeFrames)) recent_.erase(recent_.begin());
        ++sinceChange_;
        if (holdFull_ > 0) --holdFull_;
        const int rung = rungOf(share_);
        const double ms = recentMedian(kJudgeFrames);
        auto step = [&](int to) {
            share_ = kShares[to], sinceChange_ = 0;
            frameMs_ = ms;
        };
        if (rung == 1 && fullMs_ > 0) {
            // Just down from full size: give it the frames to show that drawing smaller pays for the
            // stretch; if it does not, back to full size for a while.
            if (sinceChange_ == kJudgeFrames) {
                if (ms >= fullMs_ - 0.3)
                    step(0), holdFull_ = 600, fullMs_ = 0;
                else
                    fullMs_ = 0;
            }
        } else if (sinceChange_ >= 12 && ms > kBudgetMs + 0.3 && rung + 1 < kRungs &&
                   !(rung == 0 && holdFull_ > 0)) {
            if (rung == 0) fullMs_ = ms;
            step(rung + 1);
        } else if (sinceChange_ >= 12 && rung > 0) {
            // Up when the larger share is expected to fit, the pixels growing with the share's square.
            const double grow = double(kShares[rung - 1]) / double(kShares[rung]);
            if (ms * grow * grow < kBudgetMs - 1.2) step(rung - 1);
        }
    }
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
    w = scaled_ ? std::max(1, int(std::lround(float(fullW) * share_))) : fullW;
    h = scaled_ ? std::max(1, int(std::lround(float(fullH) * share_))) : fullH;
    w_ = w, h_ = h;
}

void ResolutionScaler::bindTarget(int fullW, int fullH) {
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_ ? target(fullW, fullH) : 0);
}

void ResolutionScaler::present(int fullW, int fullH, RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!scaled_) return;
    // Stretched over the window by drawing it (a scaled blit costs several times as much here).
    glViewport(0, 0, fullW, fullH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    present_.use();
    glUniform2f(scaleLoc_, float(w_) / float(targetW_), float(h_) / float(targetH_));
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}

}  // namespace nr::render
