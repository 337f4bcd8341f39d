/*
 * Measures steady-clock time between ticks; limit and sinceTick count from the instant the last
 * tick stored, and before the first tick they return at once and give 0.
 */
#include "platform/window/FrameClock.h"

#include <algorithm>
#include <thread>

namespace nr {

double FrameClock::tick() {
    Clock::time_point now = Clock::now();
    double dt = started_ ? std::chrono::duration<double>(now - last_).count() : 1.0 / 60.0;
    started_ = true;
    last_ = now;
    return std::clamp(dt, 0.0, kMaxFrameSeconds);
}

void FrameClock::limit(int fps) {
    if (fps <= 0 || !started_) return;
    // A deadline already past does not wait, so a slow frame is not delayed further.
    std::this_thread::sleep_until(
        last_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)));
}

double FrameClock::sinceTick() const {
    return started_ ? std::chrono::duration<double>(Clock::now() - last_).count() : 0.0;
}

}  // namespace nr
