#pragma once
// The automatic resolution share: from the times between frames, the share of the window's size the 3D
// views draw at to keep 60 frames a second on a slow (software) renderer. From full size it steps
// straight to 0.85 (a smaller step would not pay for stretching the views over the window), then in
// steps of 0.05 down to 0.75, and up again when the larger share is expected to fit; it goes back
// to full size for a while when drawing smaller made frames slower. Decisions are taken on the median
// of the frames since the last change, so one slow frame moves nothing.

#include <vector>

namespace nr::render {

class ShareChooser {
  public:
    // No lower than 0.75: below it the picture turns coarse, and the stretch over the window, which
    // costs the same at any share, leaves little of the saving.
    static constexpr float kShares[] = {1.0f, 0.85f, 0.8f, 0.75f};
    static constexpr double kBudgetMs = 16.7;  // 60 frames a second
    static constexpr int kSettleFrames = 12;   // frames after a change before the next
    static constexpr int kJudgeFrames = 24;    // after the step down from full size, to show it pays
    static constexpr int kHoldFrames = 600;    // at full size after drawing smaller was slower

    /// Takes the time of one more frame; returns the share for the next.
    float frame(double ms);
    float share() const { return kShares[rung_]; }
    void reset();

  private:
    double median() const;
    void step(int to);

    int rung_ = 0;
    std::vector<double> recent_;  // frame times since the last change, at most kJudgeFrames
    int sinceChange_ = 0;
    double fullMs_ = 0;  // at full size, just before the step down being judged
    int hold_ = 0;       // frames left to stay at full size
};

}  // namespace nr::render
