#pragma once
// `nightrescue scenario FILE...`: plays scenario files against the real game and checks what happens.
// The file format is described in the project's scenario documentation; ScenarioRunner runs one file.
// Besides the documented commands, `attach CLASS` puts a behaviour of that class on a new object that
// survives scene loads (`attach Autopilot`: the autopilot plays on), and `window-size W H` sizes the
// window as a player dragging its edge would (with --window; headless, a note), so that one run can
// photograph a screen at several sizes.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace nr {

class Engine;

/// What a window adds to a scenario run. The window layer fills it in when --window is given; without
/// it a windowed run plays headless.
struct ScenarioWindow {
    /// Called once the engine of a file exists: opens or reuses the window and sets Engine::drawHook.
    std::function<void(Engine&)> attach;
    /// Called before the engine of a file goes away.
    std::function<void(Engine&)> detach;
    /// Saves the next drawn frame to `file` as PNG; false with `error` set when it cannot.
    std::function<bool(Engine&, const std::string& file, std::string& error)> screenshot;
    /// Sizes the window to `width`×`height` screen points; false with `error` set when it cannot.
    std::function<bool(Engine&, int width, int height, std::string& error)> resize;
};

struct ScenarioOptions {
    std::string contentDir;       // the content folder
    std::string dataDir;          // empty: a fresh, empty data directory for each file
    uint32_t seed = 1;            // random draws
    double fixedDt = 1.0 / 60.0;  // unscaled seconds per frame
    bool verbose = false;         // echo each command before it runs
    double timeLimit = 300;       // real seconds one file may run; a command that would take longer stops it
    bool window = false;          // draw the frames (through `windowHooks`)
    ScenarioWindow windowHooks;
    std::ostream* out = nullptr;  // where results go; standard output when null
};

/// Checks counted over every file run so far. An error that stops a file counts as one failure.
struct ScenarioTally {
    int passed = 0;
    int failed = 0;
    int errors = 0;  // files stopped by an error (each also counted in `failed`)
};

/// Runs each file as a fresh launch of the game, prints every failure and error as it happens, then
/// the line "N passed, N failed". Returns the process exit code: 0 only when nothing failed.
int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options);

}  // namespace nr
