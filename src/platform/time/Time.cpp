#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace nr {

int Time::beginFrame(double realDt) {
    ++frameCount_;
    if (enginePaused_ || !(realDt > 0)) realDt = 0;
    realDt = std::min(realDt, kMaxFrameSeconds);
    int64_t realStep = std::llround(realDt * 1e6);
    realUs_ += realStep;
    int64_t scaledNs = std::llround(realDt * double(timeScale_) * 1e9) + gameRemainderNs_;
    int64_t scaledUs = scaledNs / 1000;
    gameRemainderNs_ = scaledNs % 1000;
    gameUs_ += scaledUs;
    unscaledDeltaTime_ = float(realStep) * 1e-6f;
    deltaTime_ = float(scaledUs) * 1e-6f;

    // Physics catches up with game time, but never more than a bounded number of steps per frame:
    // a long hitch slows the world down instead of spiralling.
    int64_t behind = gameUs_ - fixedUs_;
    int steps = int(behind / kFixedStepUs);
    if (steps > kMaxFixedStepsPerFrame) {
        fixedUs_ += int64_t(steps - kMaxFixedStepsPerFrame) * kFixedStepUs;  // stays on the step grid
        steps = kMaxFixedStepsPerFrame;
    }
    return std::max(steps, 0);
}

void Time::reset() {
    *this = Time();
}

}  // namespace nr
