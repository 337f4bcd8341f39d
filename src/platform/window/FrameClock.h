#pragma once
// Real time between frames for the window's loop, and a frame limiter for when swaps do not wait for
// the display.

#include <chrono>

namespace nr {

class FrameClock {
  public:
    /// A hitch longer than this (a drag of the window, a breakpoint) is not played as game time.
    static constexpr double kMaxFrameSeconds = 0.1;

    /// Seconds since the last tick (1/60 at the first), at most kMaxFrameSeconds.
    double tick();
    /// Sleeps out what is left of a frame of 1/fps seconds counted from the last tick.
    void limit(int fps);
    /// Seconds since the last tick, unclamped.
    double sinceTick() const;

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace nr
