#pragma once
// Game time. Counted in whole microseconds so that sums never drift; exposed as seconds.
// Gameplay reads only this, never the wall clock.

#include <cstdint>

namespace nr {

class Time {
  public:
    static constexpr int64_t kFixedStepUs = 20000;  // 0.02 s of game time
    static constexpr int kMaxFixedStepsPerFrame = 8;
    /// The fastest game time may run: far past any fast-forward a test or a player wants, and small
    /// enough that a frame's scaled time stays exact in the integer counters.
    static constexpr float kMaxTimeScale = 1000;
    /// The longest frame beginFrame takes; a longer one is played as this long.
    static constexpr double kMaxFrameSeconds = 60;

    /// Scaled seconds of the current frame.
    float deltaTime() const { return deltaTime_; }
    /// Unscaled seconds of the current frame.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// The fixed physics step in game seconds.
    float fixedDeltaTime() const { return float(kFixedStepUs) * 1e-6f; }
    /// Scaled seconds since start.
    double time() const { return double(gameUs_) * 1e-6; }
    /// Unscaled seconds since start.
    double unscaledTime() const { return double(realUs_) * 1e-6; }
    /// Game time of the last physics step.
    double fixedTime() const { return double(fixedUs_) * 1e-6; }
    int64_t frameCount() const { return frameCount_; }
    float timeScale() const { return timeScale_; }
    /// 0 pauses game time; negative and not-a-number values are taken as 0, values above
    /// kMaxTimeScale as kMaxTimeScale.
    void setTimeScale(float s) { timeScale_ = s > 0 ? (s < kMaxTimeScale ? s : kMaxTimeScale) : 0; }

    int64_t gameUs() const { return gameUs_; }
    int64_t realUs() const { return realUs_; }
    int64_t fixedUs() const { return fixedUs_; }

    /// Advances one frame by `realDt` seconds of unscaled time (at most kMaxFrameSeconds; not-a-number
    /// and negative count as 0); returns the number of physics steps due.
    int beginFrame(double realDt);
    /// Marks one physics step as done (advances fixed time).
    void completeFixedStep() { fixedUs_ += kFixedStepUs; }
    /// Resets everything to the start of a run.
    void reset();

    /// While true (set by the window when it loses focus), frames advance no time at all.
    void setEnginePaused(bool p) { enginePaused_ = p; }
    bool enginePaused() const { return enginePaused_; }

  private:
    int64_t gameUs_ = 0, realUs_ = 0, fixedUs_ = 0;
    int64_t gameRemainderNs_ = 0;  // sub-microsecond remainder of scaled time, carried between frames
    int64_t frameCount_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    bool enginePaused_ = false;
};

}  // namespace nr
