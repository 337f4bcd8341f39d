/*
 * Counts whole seconds in a coroutine and lets update show them and detect the end. PT holds the
 * remaining time, and TL is a copy made from it in each update. The static `ispause` gates both
 * the countdown and the time-up check.
 */
#include "mission/TIMER.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "mission/Vok52GAME_MANAGER.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace nr {

std::string TIMER::clockText(float seconds) {
    // 125 seconds give 2 minutes and 5 seconds, shown as "2:05".
    int minutes = int(seconds / 60);
    long secs = std::lround(std::fmod(seconds, 60.0f));
    return fmt::format("{}:{:02}", minutes, secs);
}

void TIMER::start() {
    ispause = true;
    Engine::current().application().setKeepScreenAwake(true);
    int i =
        clampStoredIndex(keys::read(keys::Clevels), int(play_time.size()), *this, "play_time", "\"Clevels\"");
    if (i >= 0) PT = play_time[size_t(i)];
    startCoroutine("LoseTime");
}

Routine TIMER::LoseTime() {
    for (;;) {
        co_await nr::wait(1);
        // The loop keeps waiting while the clock is stopped, so it resumes without a new
        // coroutine.
        if (ispause) --PT;
    }
}

void TIMER::update() {
    TL = float(PT);
    if (timetext && !timetext->destroyed()) {
        timetext->text = clockText(TL);
    } else if (!reportedText_) {
        reportMissing(*this, "timetext");
        reportedText_ = true;
    }
    // PT is whole, so the factor is 1 from one second up and 0 from zero down: 90 stays 90, and -1
    // becomes zero.
    TL *= std::clamp(TL, 0.0f, 1.0f);
    if (ispause && TL <= 0) {
        stopCoroutine("LoseTime");
        // Clearing the flag makes this branch run once, as the next update fails its condition.
        ispause = false;
        Vok52GAME_MANAGER::isGameOver = true;
        if (Vok52GAME_MANAGER* flow = Vok52GAME_MANAGER::instance) flow->TimeUp();
        setActiveRef(FAILPANANL, true, *this, "FAILPANANL");
    }
}

}  // namespace nr

using nr::TIMER;

NR_REGISTER(TIMER, c) {
    c.field("play_time", &TIMER::play_time);
    c.field("PT", &TIMER::PT);
    c.field("TL", &TIMER::TL);
    c.field("timetext", &TIMER::timetext);
    c.shared("ispause", &TIMER::ispause);
    c.field("FAILPANANL", &TIMER::FAILPANANL);
    c.op("LoseTime", &TIMER::LoseTime);
    c.order(-10);
}
