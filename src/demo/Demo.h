#pragma once
// The demo, `nightrescue --demo [--level N]`: the autopilot plays the story levels one after another,
// headless or in a window. The demo starts each level as the level screen would (it stores the level to
// play and loads the mission city), leaves the playing to the autopilot, shows the result for a moment
// and goes on to the next level. The last line it prints is the table of results.

#include "platform/scene/Weak.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace nr {

class Autopilot;
class Engine;

class Demo {
  public:
    /// The story levels of the level screen.
    static constexpr int kLevels = 10;

    struct Options {
        int first = 0;
        int last = kLevels - 1;
        bool skipCutscenes = false;
        /// Game seconds the result stays on the screen before the next level.
        double resultPause = 3;
        /// Game seconds after which a level that has neither been won nor lost counts as lost.
        double levelLimit = 400;
        /// Where a line goes as each level ends (the terminal); none when null.
        std::ostream* out = nullptr;
    };
    struct Result {
        int level = 0;
        bool won = false;
        int allowance = -1;  // seconds on the clock at the start, and left at the end
        int timeLeft = -1;
        float playTime = 0;  // game seconds of play
    };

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

  private:
    bool startLevel(int level);

    Engine& engine_;
    Options options_;
    Weak<Autopilot> pilot_;  // on an object that survives loads, but not a destroy
    int level_ = -1;
    double levelStart_ = 0;
    double resultAt_ = -1;
    std::vector<Result> results_;
};

}  // namespace nr
