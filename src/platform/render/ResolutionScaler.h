#pragma once
// The share of the window's size the 3D views draw at. Below 1 they draw into a target of their own,
// which is then stretched over the window, unfiltered (the overlay always draws at full size).
// Automatic: ShareChooser picks it from the time between frames.

#include "platform/render/GlProgram.h"
#include "platform/render/ShareChooser.h"

#include <chrono>
#include <string>

namespace nr {
struct RenderStats;
}

namespace nr::render {

class ResolutionScaler {
  public:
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
    ShareChooser chooser_;
};

}  // namespace nr::render
