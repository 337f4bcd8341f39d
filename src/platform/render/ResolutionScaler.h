#pragma once
// The share of the window's size the 3D views draw at. Below 1 they draw into a target of their own,
// which is then stretched over the window (the overlay always draws at full size). Automatic: the share
// follows the time between frames to keep 60 frames a second on a slow (software) renderer, from full
// size straight to 0.85 (a smaller step would not pay for the stretch), then down in steps of 0.05 to
// half size; it goes back to full size for a while when drawing smaller did not make frames faster.

#include "platform/render/GlProgram.h"

#include <chrono>
#include <string>
#include <vector>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class ResolutionScaler {
  public:
    static constexpr float kMinShare = 0.5f;

    bool init(std::string& error);
    void release();
    /// 1 (the default): full size; 0: automatic; else a fixed share (0.25 .. 1).
    void setShare(float share);
    float share() const { return share_; }
    /// Picks this frame's share (automatic: from the time since the last measured frame); `w` x `h`
    /// receives the size the views draw at.
    void choose(int fullW, int fullH, bool measure, int& w, int& h);
    /// Binds where the views draw: the window's framebuffer, or the smaller picture's target.
    void bindTarget(int fullW, int fullH);
    /// True when the views of this frame draw smaller than the window.
    bool scaled() const { return scaled_; }
    /// Stretches the views over the window when they drew smaller; the window's framebuffer is bound after.
    void present(int fullW, int fullH, RenderStats& stats);

  private:
    void adapt(bool measure);
    /// The median of the last `frames` frame times since the share last changed (0: none yet).
    double recentMedian(int frames) const;
    GLuint target(int w, int h);

    float setting_ = 1;  // 0: automatic
    float share_ = 1;
    bool scaled_ = false;
    int w_ = 0, h_ = 0;
    GlProgram present_;
    GLint scaleLoc_ = -1;
    GLuint vao_ = 0, fbo_ = 0, tex_ = 0, depth_ = 0;
    int targetW_ = 0, targetH_ = 0;
    std::chrono::steady_clock::time_point last_{};
    std::vector<double> recent_;  // the last frame times, milliseconds
    double frameMs_ = 0;          // what they were at the last change
    double fullMs_ = 0;           // what it was at full size before the last step down
    int sinceChange_ = 0;
    int holdFull_ = 0;  // frames to stay at full size
};

}  // namespace nr::render
