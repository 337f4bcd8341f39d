#include "platform/render/ShareChooser.h"

#include <algorithm>
#include <iterator>

namespace nr::render {

namespace {
constexpr int kRungs = int(std::size(ShareChooser::kShares));
}

void ShareChooser::reset() {
    rung_ = 0;
    recent_.clear();
    sinceChange_ = hold_ = 0;
    beforeMs_ = 0;
}

double ShareChooser::median() const {
    if (recent_.empty()) return 0;
    std::vector<double> v = recent_;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void ShareChooser::step(int to) {
    rung_ = to;
    recent_.clear();
    sinceChange_ = 0;
}

float ShareChooser::frame(double ms) {
    recent_.push_back(std::min(ms, 100.0));
    if (recent_.size() > size_t(kJudgeFrames)) recent_.erase(recent_.begin());
    ++sinceChange_;
    if (hold_ > 0) --hold_;
    const double now = median();
    if (beforeMs_ > 0) {
        // Just down a step: given its frames, it must have made them faster.
        if (sinceChange_ == kJudgeFrames) {
            if (now > beforeMs_ - kGainMs) {
                step(rung_ - 1);
                hold_ = kHoldFrames;
            }
            beforeMs_ = 0;
        }
    } else if (sinceChange_ >= kSettleFrames && now > kBudgetMs + 0.3 && rung_ + 1 < kRungs && hold_ == 0) {
        beforeMs_ = now;
        step(rung_ + 1);
    } else if (sinceChange_ >= kSettleFrames && rung_ > 0) {
        // Up when the larger share is expected to fit, the pixels growing with the share's square.
        const double grow = double(kShares[rung_ - 1]) / double(kShares[rung_]);
        if (now * grow * grow < kBudgetMs - 1.2) step(rung_ - 1);
    }
    return share();
}

}  // namespace nr::render
