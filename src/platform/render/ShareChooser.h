#pragma once
// The automatic resolution share: from the times between frames, the share of the window's size the 3D
// views draw at to keep 60 frames a second on a slow (software) renderer. From full size it steps
// straight to 0.85 (a smaller step would not pay for stretching the views over the window), then in
// steps of 0.05 down to 0.75, and up again when the larger share is expected to fit. Every step down
// has to pay: when drawing smaller did not make frames faster (where the stretch has to wait for the
// picture, as on a software renderer, it can make them slower), it goes back up and stays there a
// while. Decisions are taken on the median of the frames since the last change, so one slow frame
// moves nothing.

#include <vector>

namespace nr::render {

class ShareChooser {
  public:
    // No lower than 0.75: below it the picture turns coarse, and the stretch over the window, which
    // costs the same at any share, leaves little of the saving.
    static constexpr float kShares[] = {1.0f, 0.85f, 0.8f, 0.75f};
    static constexpr double kBudgetMs = 16.7;  // 60 frames a second
    static constexpr int kSettleFrames = 12;   // frames after a change before the next
    static constexpr int kJudgeFrames = 24;    // after a step down, to show it pays
    static constexpr double kGainMs = 0.5;     // what a step down has to save to be kept
    static constexpr int kHoldFrames = 600;    // at the larger share after a step down did not pay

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
    double beforeMs_ = 0;  // at the larger share, just before the step down being judged
    int hold_ = 0;         // frames left with no step down from the share held
};

}  // namespace nr::render
