#pragma once
// Runs one scenario file as a fresh launch of the game: a new engine on a fresh data directory (unless
// one is given), every shared field at its initial value, then the file's commands line by line, with
// frames at a fixed frame time. Failed checks and errors are printed as they happen and counted.

#include "platform/scenario/Scenario.h"
#include "platform/scenario/ScenarioTokenizer.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;
struct CheckOutcome;

class ScenarioRunner {
  public:
    ScenarioRunner(const ScenarioOptions& options, std::ostream& out, ScenarioTally& tally);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    /// Runs a scenario file. False when it stopped early (an error, a failed press or wait-until).
    bool runFile(const std::string& path);
    /// Runs scenario text; `label` names it in messages.
    bool runText(const std::string& label, std::string_view text);

  private:
    using Args = std::vector<ScenarioToken>;

    /// One line; false when the file must stop (the reason has been printed and counted).
    bool execute(const Args& t);
    bool runLines(std::string_view text);

    void frame();
    /// Stops the file when the wall-clock time of a wait, judged by its progress so far (done, 0..1),
    /// would take the file past its time limit.
    void checkProjection(const char* what, double seconds, double done,
                         std::chrono::steady_clock::time_point waitStart);
    void waitGame(double seconds);
    void waitReal(double seconds);
    bool waitUntil(const Args& t);
    bool expect(const Args& checkArgs);
    bool pressButton(const Args& t, int mode);
    void call(const Args& t);
    void move(const Args& t);
    void setField(const Args& t);
    void attach(const std::string& className);
    void loadScene(const std::string& name, int index);
    void screenshot(const std::string& file);
    void resizeWindow(int width, int height);

    void fail(const CheckOutcome& o, const std::string& prefix = {});
    void error(const std::string& message);
    std::string where() const;

    const ScenarioOptions& options_;
    std::ostream& out_;
    ScenarioTally& tally_;
    std::unique_ptr<Engine> engine_;
    size_t consoleFrom_ = 0;
    std::string label_;
    int lineNo_ = 0;
    std::string lineText_;
    bool notedNoWindow_ = false;
    std::chrono::steady_clock::time_point fileStart_{};
};

}  // namespace nr
