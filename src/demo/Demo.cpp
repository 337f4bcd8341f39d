/*
 * Plays a range of story levels through an autopilot, one step per frame, and records how they
 * end. start() comes first; then afterFrame() runs after every frame until it returns false, and
 * printTable() and exitCode() read the results gathered. The phase goes from Playing to Result,
 * then either straight back to Playing or round by ToLevelScreen, LevelScreen and ToMission.
 * level_ keeps the level last played until the next mission starts, so nextLevel() gives the same
 * level on every frame of that way. Level limits and the result pause use scaled game time; menus,
 * minutes and report lines use the unscaled clock().
 */
#include "demo/Demo.h"

#include "core/GameKeys.h"
#include "demo/Autopilot.h"
#include "frontend/Vok52_Levelselect.h"
#include "platform/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <fstream>
#include <ostream>

namespace nr {

namespace {
constexpr const char* kMission = "VokNightCity";
constexpr const char* kLevelScreen = "Vok52_Levels";
// The win panel's way on, which leads to the level screen.
constexpr const char* kNextButton = "Next";
// Game seconds on the level screen before the level is picked, as a player looks before pressing.
constexpr double kLevelScreenLook = 1;

// Two names are enough, because reportConsole() skips everything below Warning before it asks.
const char* levelName(LogLevel level) {
    return level == LogLevel::Error ? "error" : "warning";
}
}  // namespace

// Destroyed objects still count in held but in nothing else, so a growing gap between held and
// objects means destroyed objects piling up in the scene.
Demo::Counts Demo::count(const Scene& scene) {
    Counts c;
    c.held = scene.allObjects().size();
    for (const auto& o : scene.allObjects()) {
        if (o->destroyed()) continue;
        ++c.objects;
        c.components += size_t(std::count_if(o->components().begin(), o->components().end(),
                                             [](const auto& comp) { return !comp->destroyed(); }));
    }
    return c;
}

// Reads the first word of each line and drops the rest until the word is "VmRSS:"; the number
// after it is the size in kB. Where the file can't be opened, the loop never runs and the result
// is 0.
long Demo::residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

Demo::Demo(Engine& engine, Options options) : engine_(engine), options_(options) {}

double Demo::clock() const {
    // Unscaled: the pause and result panels stop the game's clock, not the run's.
    return engine_.time().unscaledTime();
}

bool Demo::start() {
    realStart_ = std::chrono::steady_clock::now();
    // Marked before the first level loads, so warnings from that load are counted while older
    // console lines are not.
    consoleSeen_ = console().mark();
    SceneObject* host = engine_.persistentScene().createObject("Autopilot");
    pilot_ = host->addComponent<Autopilot>();
    pilot_->skipCutscenes = options_.skipCutscenes;
    // The line shows rounds=0 when minutes are set, since nextLevel() then ignores the round
    // count.
    if (options_.report)
        report(fmt::format("soak start levels={}-{} rounds={} minutes={} menus={} rss_kib={}", options_.first,
                           options_.last, options_.minutes > 0 ? 0 : options_.rounds, options_.minutes,
                           options_.throughMenus ? 1 : 0, residentKiB()));
    return startLevel(options_.first);
}

bool Demo::startLevel(int level) {
    level_ = level;
    // Stored before the load, so that the level is already in place when the mission scene comes
    // up.
    keys::write(keys::Clevels, level);
    logInfo("demo: level {}", level);
    if (!engine_.scenes().loadSceneNow(kMission)) {
        logError("demo: the mission \"{}\" could not be loaded", kMission);
        return false;
    }
    missionStarted();
    return true;
}

bool Demo::startNext(int level) {
    // A return to the first level is what opens a new round. With first equal to last, every level
    // played after the first one is a round of its own.
    if (level == options_.first) ++round_;
    return startLevel(level);
}

void Demo::missionStarted() {
    phase_ = Phase::Playing;
    resultAt_ = -1;
    levelStart_ = engine_.time().time();
    // Remembered so that afterFrame() can tell a later scene from this one, even one of the same
    // name.
    sceneSerial_ = engine_.scene().serial();
    reportMission("start", nullptr);
}

// The level after the one just played, and whether there is one: the next of the round, else the first
// of the next round while rounds or minutes are left.
bool Demo::nextLevel(int& level) const {
    // With levels 0 to 9 and 2 rounds: after level 9 in round 1, 1 < 2 gives level 0 and true;
    // after level 9 in round 2, 2 < 2 gives false. level is set in either case.
    if (level_ < options_.last) {
        level = level_ + 1;
        return true;
    }
    const bool more = options_.minutes > 0 ? clock() < options_.minutes * 60 : round_ < options_.rounds;
    level = options_.first;
    return more;
}

bool Demo::afterFrame() {
    if (!pilot_ || level_ < 0) return false;
    reportConsole();
    reportMinute();
    const double now = engine_.time().time();
    switch (phase_) {
        case Phase::Playing: {
            // Measured in scaled time, like levelStart_, so a paused game doesn't use up the
            // limit.
            const bool gaveUp = now - levelStart_ > options_.levelLimit;
            if (!pilot_->won && !pilot_->lost && !gaveUp) return true;
            // Copied now, while the autopilot still holds this level's figures. A level given up
            // is stored with won false.
            Result r{level_, pilot_->won, pilot_->allowance, pilot_->timeLeft, pilot_->playTime, round_};
            results_.push_back(r);
            if (options_.out)
                *options_.out << fmt::format("demo: level {} {}, {} s of its {} s taken\n", r.level,
                                             r.won ? "won" : "lost", r.allowance - r.timeLeft, r.allowance)
                              << std::flush;
            if (gaveUp)
                logWarning("demo: level {} neither won nor lost after {} s; given up", level_,
                           options_.levelLimit);
            reportMission("end", r.won ? "won" : "lost");
            resultAt_ = now;
            phase_ = Phase::Result;
            return true;
        }
        case Phase::Result:
            // The result stays on the screen for a moment (the win panel stops the clock, not the game).
            if (now - resultAt_ < options_.resultPause && engine_.time().timeScale() > 0) return true;
            // Reached at once when the time scale is 0: now would stand still and the pause could
            // never run out.
            return goOn();
        case Phase::ToLevelScreen:
        case Phase::LevelScreen:
        case Phase::ToMission:
            break;
    }

    // On the way between missions, as a player goes.
    int next = 0;
    // The answer is ignored on purpose here: goOn() already decided that there is a next level,
    // and the way to it is finished even if the minutes run out meanwhile.
    nextLevel(next);
    const Scene& scene = engine_.scene();
    const bool newScene = scene.serial() != sceneSerial_;
    // Taken over at once, so a scene counts as new for one frame only. A scene with another name
    // on the way changes nothing but this serial.
    if (newScene) sceneSerial_ = scene.serial();
    if (phase_ == Phase::ToLevelScreen && newScene && scene.name() == kLevelScreen) {
        reportMission("levels", nullptr);
        phase_ = Phase::LevelScreen;
        phaseAt_ = clock();
        return true;
    }
    if (phase_ == Phase::LevelScreen && clock() - phaseAt_ >= kLevelScreenLook) {
        auto* screen = scene.findObjectOfType<Vok52_Levelselect>();
        // The level number is the index into the screen's list; a number past its end, an empty
        // entry or a destroyed item all end in the direct load below.
        SceneObject* item =
            screen && next < int(screen->levels.size()) ? screen->levels[size_t(next)] : nullptr;
        Button* button = item && !item->destroyed() ? item->getComponent<Button>() : nullptr;
        if (!button) {
            logWarning("demo: the level screen has no button for level {}; loading it directly", next);
            return startNext(next);
        }
        if (!button->pressable()) {
            // Locked: the level before was lost, or --level began above the unlocked ones.
            logInfo("demo: level {} is locked on the level screen; loading it directly", next);
            return startNext(next);
        }
        button->click();
        phase_ = Phase::ToMission;
        // Restarted at each step of the way, so menuLimit applies to each step and not to the
        // whole trip.
        phaseAt_ = clock();
        return true;
    }
    // The menus loaded the mission, so startLevel() is not run; round and level are brought up to
    // date here, before missionStarted() writes them to the report.
    if (phase_ == Phase::ToMission && newScene && scene.name() == kMission) {
        if (next == options_.first) ++round_;
        level_ = next;
        missionStarted();
        return true;
    }
    if (clock() - phaseAt_ > options_.menuLimit) {
        logWarning("demo: still in \"{}\" {} s after leaving level {}; loading level {} directly",
                   scene.name(), options_.menuLimit, level_, next);
        return startNext(next);
    }
    return true;
}

// After the result: the next level, or the end of the run.
bool Demo::goOn() {
    int next = 0;
    if (!nextLevel(next)) {
        // Catches the last console lines first, so that the totals below include them.
        reportConsole();
        if (options_.report) {
            const double real =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
            const auto won =
                std::count_if(results_.begin(), results_.end(), [](const Result& r) { return r.won; });
            report(
                fmt::format("soak end missions={} won={} warnings={} errors={} game_s={:.0f} real_s={:.1f} "
                            "rss_kib={}",
                            results_.size(), won, warnings_, errors_, clock(), real, residentKiB()));
        }
        return false;
    }
    if (options_.throughMenus && pilot_->won) {
        const Scene& scene = engine_.scene();
        for (Button* b : scene.findObjectsOfType<Button>()) {
            // The button is found by its object's name and must be pressable; otherwise the level
            // is loaded directly.
            if (b->object()->name() != kNextButton || !b->pressable()) continue;
            b->click();
            phase_ = Phase::ToLevelScreen;
            phaseAt_ = clock();
            return true;
        }
        logWarning("demo: the win panel of level {} shows no \"{}\" button; loading level {} directly",
                   level_, kNextButton, next);
    }
    // A lost level leaves the next one locked on the level screen: straight on, as the demo always goes.
    return startNext(next);
}

void Demo::report(const std::string& line) {
    if (options_.report) *options_.report << line << '\n' << std::flush;
}

void Demo::reportMission(const char* at, const char* result) {
    if (!options_.report) return;
    const Counts s = count(engine_.scene());
    const Counts kept = count(engine_.persistentScene());
    report(fmt::format(
        "soak at={} level={} round={} scene=\"{}\"{}{} objects={} components={} held={} "
        "kept_objects={} kept_components={} game_s={:.1f} rss_kib={}",
        at, level_, round_, engine_.scene().name(), result ? " result=" : "", result ? result : "", s.objects,
        s.components, s.held, kept.objects, kept.components, clock(), residentKiB()));
}

// Marks count console lines on from one another, while lines() may hold only the latest. With mark
// 120 and 100 lines kept, first is 20: having seen up to 15, it reports 5 unseen and starts at
// index 0; having seen up to 110, it starts at index 90. Warnings and errors are counted even
// without a report stream.
void Demo::reportConsole() {
    const auto& lines = console().lines();
    const size_t first = console().mark() - lines.size();  // the mark of lines()[0]
    if (consoleSeen_ < first && options_.report)
        report(fmt::format("soak console=unseen count={}", first - consoleSeen_));
    for (size_t i = std::max(consoleSeen_, first) - first; i < lines.size(); ++i) {
        const ConsoleLine& line = lines[i];
        if (line.level < LogLevel::Warning) continue;
        (line.level == LogLevel::Error ? errors_ : warnings_)++;
        std::string text = line.text;
        // Keeps a console message of several lines to one report line.
        std::replace(text.begin(), text.end(), '\n', ' ');
        report(fmt::format("soak console={} game_s={:.1f} level={} round={} text={}", levelName(line.level),
                           clock(), level_, round_, text));
    }
    consoleSeen_ = console().mark();
}

void Demo::reportMinute() {
    // Minute 1 is written once clock() reaches 60, minute 2 at 120. One call writes at most one
    // line, so after a long frame the missed minutes follow one per frame.
    if (!options_.report || clock() < (minute_ + 1) * 60.0) return;
    ++minute_;
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
    report(fmt::format("soak minute={} game_s={:.0f} real_s={:.1f} rss_kib={} level={} round={}", minute_,
                       clock(), real, residentKiB(), level_, round_));
}

int Demo::exitCode() const {
    for (const Result& r : results_)
        if (!r.won) return 1;
    // A run that recorded no result at all counts as failed.
    return results_.empty() ? 1 : 0;
}

void Demo::printTable(std::ostream& out) const {
    out << "level  result  taken  allowance  left\n";
    for (const Result& r : results_) {
        // A taken time or share that can't be worked out shows as -1. With 300 s allowed and 90 s
        // left, taken is 210 and the share 90 * 100 / 300 = 30%, rounded down.
        int taken = r.allowance >= 0 && r.timeLeft >= 0 ? r.allowance - r.timeLeft : -1;
        int share = r.allowance > 0 && r.timeLeft >= 0 ? r.timeLeft * 100 / r.allowance : -1;
        out << fmt::format("{:>5}  {:<6}  {:>4} s  {:>7} s  {:>3} s ({}%)\n", r.level, r.won ? "won" : "lost",
                           taken, r.allowance, r.timeLeft, share);
    }
}

}  // namespace nr
