#include "demo/Demo.h"

#include "core/GameKeys.h"
#include "demo/Autopilot.h"
#include "platform/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"

#include <ostream>

namespace nr {

namespace {
constexpr const char* kMission = "VokNightCity";
}  // namespace

Demo::Demo(Engine& engine, Options options) : engine_(engine), options_(options) {}

bool Demo::start() {
    SceneObject* host = engine_.persistentScene().createObject("Autopilot");
    pilot_ = host->addComponent<Autopilot>();
    pilot_->skipCutscenes = options_.skipCutscenes;
    return startLevel(options_.first);
}

bool Demo::startLevel(int level) {
    level_ = level;
    resultAt_ = -1;
    keys::write(keys::Clevels, level);
    logInfo("demo: level {}", level);
    if (!engine_.scenes().loadSceneNow(kMission)) {
        logError("demo: the mission \"{}\" could not be loaded", kMission);
        return false;
    }
    levelStart_ = engine_.time().time();
    return true;
}

bool Demo::afterFrame() {
    if (!pilot_ || level_ < 0) return false;
    const double now = engine_.time().time();
    if (resultAt_ < 0) {
        const bool gaveUp = now - levelStart_ > options_.levelLimit;
        if (!pilot_->won && !pilot_->lost && !gaveUp) return true;
        Result r{level_, pilot_->won, pilot_->allowance, pilot_->timeLeft, pilot_->playTime};
        results_.push_back(r);
        if (options_.out)
            *options_.out << fmt::format("demo: level {} {}, {} s of its {} s taken\n", r.level,
                                         r.won ? "won" : "lost", r.allowance - r.timeLeft, r.allowance)
                          << std::flush;
        if (gaveUp)
            logWarning("demo: level {} neither won nor lost after {} s; given up", level_,
                       options_.levelLimit);
        resultAt_ = now;
    }
    // The result stays on the screen for a moment (the win panel stops the clock, not the game).
    if (now - resultAt_ < options_.resultPause && engine_.time().timeScale() > 0) return true;
    if (level_ >= options_.last) return false;
    return startLevel(level_ + 1);
}

int Demo::exitCode() const {
    for (const Result& r : results_)
        if (!r.won) return 1;
    return results_.empty() ? 1 : 0;
}

void Demo::printTable(std::ostream& out) const {
    out << "level  result  taken  allowance  left\n";
    for (const Result& r : results_) {
        int taken = r.allowance >= 0 && r.timeLeft >= 0 ? r.allowance - r.timeLeft : -1;
        int share = r.allowance > 0 && r.timeLeft >= 0 ? r.timeLeft * 100 / r.allowance : -1;
        out << fmt::format("{:>5}  {:<6}  {:>4} s  {:>7} s  {:>3} s ({}%)\n", r.level, r.won ? "won" : "lost",
                           taken, r.allowance, r.timeLeft, share);
    }
}

}  // namespace nr
