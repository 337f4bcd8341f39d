#include "mission/WinSummary.h"

#include "core/SceneRefs.h"
#include "mission/TIMER.h"
#include "mission/coinss.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

namespace nr {

void WinSummary::awake() {
    coinsAtStart_ = coinss::coin_counter;
}

void WinSummary::update() {
    bool open = alive(panel) && panel->activeInHierarchy();
    if (open && !shown_) fill();
    shown_ = open;
}

void WinSummary::fill() {
    if (Text* t = required(timeLeft, *this, "timeLeft")) {
        const TIMER* clock = required(timer, *this, "timer");
        t->text = TIMER::clockText(float(clock ? std::max(clock->PT, 0) : 0));
    }
    if (Text* t = required(coinsPicked, *this, "coinsPicked"))
        t->text = std::to_string(std::max(coinss::coin_counter - coinsAtStart_, 0));
}

}  // namespace nr

using nr::WinSummary;

NR_REGISTER(WinSummary, c) {
    c.field("panel", &WinSummary::panel);
    c.field("timer", &WinSummary::timer);
    c.field("timeLeft", &WinSummary::timeLeft);
    c.field("coinsPicked", &WinSummary::coinsPicked);
}
