#pragma once
// The demo, `nightrescue --demo [--level N]`: the autopilot plays the story levels one after another,
// headless or in a window. The demo starts each level as the level screen would (it stores the level to
// play and loads the mission city), leaves the playing to the autopilot, shows the result for a moment
// and goes on to the next level. The last line it prints is the table of results.
//
// A long run (`--demo-rounds N`, `--demo-minutes M`) plays the levels round after round, and can go
// between missions as a player does: NEXT on the win panel, the level screen, the next level's button
// and its loading bar. Its report (`--demo-report`) is one line per event, "soak KEY=VALUE ...": the
// resident memory each minute of game time, the scene's live objects and components at each mission's
// start and end, and every console warning or error.

#include "platform/scene/Weak.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace nr {

class Autopilot;
class Engine;
class Scene;

class Demo {
  public:
    /// The story levels of the level screen.
    static constexpr int kLevels = 10;

    struct Options {
        int first = 0;
        int last = kLevels - 1;
        /// Times through first..last.
        int rounds = 1;
        /// When above 0: rounds go on until this many minutes of game time have passed (the level in
        /// play is finished), whatever `rounds` says.
        double minutes = 0;
        /// Between missions: NEXT on the win panel (RESTART after a loss), then the level's button on the
        /// level screen, as a player goes; else the mission city is loaded straight away.
        bool throughMenus = false;
        bool skipCutscenes = false;
        /// Game seconds the result stays on the screen before the next level.
        double resultPause = 3;
        /// Game seconds after which a level that has neither been won nor lost counts as lost.
        double levelLimit = 400;
        /// Game seconds a way between missions (panel, level screen, loading) may take before the demo
        /// loads the mission itself (with a warning).
        double menuLimit = 60;
        /// Where a line goes as each level ends (the terminal); none when null.
        std::ostream* out = nullptr;
        /// Where the soak lines go; none when null.
        std::ostream* report = nullptr;
    };
    struct Result {
        int level = 0;
        bool won = false;
        int allowance = -1;  // seconds on the clock at the start, and left at the end
        int timeLeft = -1;
        float playTime = 0;  // game seconds of play
        int round = 1;
    };
    /// What a scene holds: live objects and their live components, and every object it still keeps
    /// (destroyed ones stay until the scene unloads).
    struct Counts {
        size_t objects = 0;
        size_t components = 0;
        size_t held = 0;
    };
    static Counts count(const Scene& scene);
    /// The process's resident memory in KiB (0 where the system does not say).
    static long residentKiB();

    Demo(Engine& engine, Options options);

    /// Starts the first level; false (with a console error) when the mission cannot be loaded.
    bool start();
    /// Once after every frame; false when the last level is over.
    bool afterFrame();

    const std::vector<Result>& results() const { return results_; }
    /// 0 when every level played was won, else 1.
    int exitCode() const;
    /// One line per level: the time taken against the allowance.
    void printTable(std::ostream& out) const;
    /// Warnings and errors the console wrote since start().
    int warnings() const { return warnings_; }
    int errors() const { return errors_; }

  private:
    enum class Phase { Playing, Result, ToLevelScreen, LevelScreen, ToMission };

    bool startLevel(int level);
    /// The level after the one played, loaded straight away (a new round when it is the first).
    bool startNext(int level);
    void missionStarted();
    bool nextLevel(int& level) const;
    bool goOn();
    void report(const std::string& line);
    void reportMission(const char* at, const char* result);
    void reportConsole();
    void reportMinute();
    double clock() const;

    Engine& engine_;
    Options options_;
    Weak<Autopilot> pilot_;  // on an object that survives loads, but not a destroy
    Phase phase_ = Phase::Playing;
    int level_ = -1;
    int round_ = 1;
    double levelStart_ = 0;
    double resultAt_ = -1;
    double phaseAt_ = 0;
    uint64_t sceneSerial_ = 0;
    std::vector<Result> results_;
    // The soak report.
    std::chrono::steady_clock::time_point realStart_;
    size_t consoleSeen_ = 0;
    int warnings_ = 0;
    int errors_ = 0;
    int minute_ = 0;
};

}  // namespace nr
