// nightrescue: the game's one program. Plays the game, runs scenarios, checks content and edits settings.

#include "core/GameKeys.h"
#include "demo/Demo.h"
#include "platform/Engine.h"
#include "platform/scenario/Scenario.h"
#include "platform/scene/ContentCheck.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/services/DataDir.h"
#include "platform/services/SettingsCommand.h"
#include "platform/window/ScenarioView.h"
#include "platform/window/WindowedRun.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every command-line mistake ends with this code and a hint, whichever part of the line it is in.
constexpr int kUsageExit = 2;
constexpr double kMinFixedDt = 1e-4;
constexpr double kMaxFixedDt = 1;

struct Options {
    std::string dataDir;
    std::string content;
    std::string scene;
    std::string window;
    bool headless = false;
    bool fullscreen = false;
    bool mute = false;
    uint32_t seed = 1;
    double fixedDt = 1.0 / 60.0;
    int frames = -1;         // stop after this many frames (start-up measurements, smoke runs)
    std::string screenshot;  // with --frames in a window: save the last frame here
    bool demo = false;
    int level = -1;  // with --demo: this level only
    // With --demo: a long run through the levels, its way between missions and its report.
    int rounds = 0;
    double minutes = 0;
    bool menus = false;
    bool report = false;
};

fs::path executableDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : p.parent_path();
}

// --content, else an installed copy beside the binary, else the source tree the binary was built from.
std::string findContentDir(const std::string& option) {
    if (!option.empty()) return fs::absolute(option).string();
    fs::path exe = executableDir();
    for (fs::path candidate : {exe / "content", exe / ".." / "share" / "nightrescue" / "content"}) {
        if (fs::exists(candidate / "scenes" / "build.json")) return fs::canonical(candidate).string();
    }
    return NR_SOURCE_CONTENT_DIR;
}

// Plays the game without a window: boots build index 0 and runs frames at a fixed step, reporting each
// scene change.
int playHeadless(const Options& o, const std::string& contentDir, const std::string& dataDir) {
    nr::EngineOptions eo;
    eo.contentDir = contentDir;
    eo.dataDir = dataDir;
    eo.headless = true;
    eo.mute = o.mute;
    eo.seed = o.seed;
    nr::Engine engine(eo);
    bool ok = o.scene.empty() ? engine.scenes().loadSceneNow(engine.scenes().buildList().empty()
                                                                 ? std::string()
                                                                 : engine.scenes().buildList()[0].name)
                              : engine.scenes().loadSceneNow(o.scene);
    if (!ok) {
        nr::logError("nightrescue: could not start the first scene");
        return 1;
    }
    std::string shown = engine.scene().name();
    if (o.frames < 0) std::cout << "headless: scene \"" << shown << "\"" << std::endl;
    const int frames = o.frames >= 0 ? o.frames : int(20.0 / o.fixedDt);
    for (int i = 0; i < frames; ++i) {
        engine.frame(o.fixedDt);
        if (engine.scene().name() != shown) {
            shown = engine.scene().name();
            std::cout << "headless: scene \"" << shown << "\"" << std::endl;
        }
        if (engine.application().quitRequested()) break;
    }
    return 0;
}

// A frame time the clock can count: not 0, not so small that no frame advances, not a hitch.
const CLI::Validator kFrameTime(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !(v >= kMinFixedDt && v <= kMaxFixedDt))
            return fmt::format("must be a frame time in seconds from {} to {}", kMinFixedDt, kMaxFixedDt);
        return {};
    },
    "S");

// The data directory made usable (created when missing, writable), or empty after one clear line.
std::string usableDataDir(const std::string& option) {
    std::string dir = nr::resolveDataDir(option);
    if (dir.empty()) return dir;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        nr::logError(
            "data dir: cannot write in {} ({}), so nothing could be saved; name another with --data-dir", dir,
            std::strerror(errno));
        return {};
    }
    return dir;
}

// Where the usage of what was typed is: "nightrescue settings --help" after "settings ...".
std::string helpHint(const CLI::App& app) {
    std::string sub;
    for (const CLI::App* s : app.get_subcommands()) sub = " " + s->get_name();
    return "hint: \"nightrescue" + sub + " --help\" shows the usage";
}

// One voice for every command-line mistake: the console's error line, then where the usage is.
int usageError(const CLI::App& app, const std::string& message) {
    std::string sub;
    for (const CLI::App* s : app.get_subcommands()) sub = s->get_name() + ": ";
    nr::logError("{}{}", sub, message);
    std::cerr << helpHint(app) << "\n";
    return kUsageExit;
}

nr::Demo::Options demoOptions(const Options& o) {
    nr::Demo::Options d;
    if (o.level >= 0) d.first = d.last = o.level;
    if (o.rounds > 0) d.rounds = o.rounds;
    d.minutes = o.minutes;
    d.throughMenus = o.menus;
    d.out = &std::cout;
    if (o.report) d.report = &std::cout;
    return d;
}

// The autopilot's demo without a window, as fast as the machine allows; the table of results at the end.
int demoHeadless(const Options& o, const std::string& contentDir, const std::string& dataDir) {
    nr::EngineOptions eo;
    eo.contentDir = contentDir;
    eo.dataDir = dataDir;
    eo.headless = true;
    eo.mute = true;
    eo.seed = o.seed;
    nr::Engine engine(eo);
    nr::Demo demo(engine, demoOptions(o));
    if (!demo.start()) return 1;
    do {
        engine.frame(o.fixedDt);
    } while (demo.afterFrame() && !engine.application().quitRequested());
    demo.printTable(std::cout);
    return demo.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Night Rescue: carry patients through the night city to the hospital, against the clock."};
    app.set_version_flag("--version", "nightrescue 0.1");
    Options o;
    app.add_option("--data-dir", o.dataDir, "Where settings, analytics and logs are kept");
    app.add_option("--content", o.content, "The content folder to use");
    app.add_option("--scene", o.scene, "Start in this scene instead of the splash");
    app.add_flag("--headless", o.headless, "Run without a window");
    app.add_option("--window", o.window, "Window size, WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_flag("--mute", o.mute, "Silence the sound output");
    app.add_option("--seed", o.seed, "Seed of the random numbers");
    bool verboseConsole = false;
    app.add_flag("--verbose", verboseConsole, "Print every console line (the game's diagnostics too)");
    app.add_option("--fixed-dt", o.fixedDt, "Frame time in seconds for headless and scenario runs")
        ->check(kFrameTime);
    app.add_flag("--demo", o.demo, "The autopilot plays the story levels (without a display: headless)");
    app.add_option("--level", o.level, "With --demo: play this story level only")
        ->check(CLI::Range(0, nr::Demo::kLevels - 1));
    app.add_option("--demo-rounds", o.rounds, "With --demo: play the levels this many times over")
        ->check(CLI::Range(1, 10000));
    app.add_option("--demo-minutes", o.minutes,
                   "With --demo: play round after round for this many minutes of game time")
        ->check(CLI::Range(0.1, 10000.0).description("M"));
    app.add_flag("--demo-menus", o.menus,
                 "With --demo: go between missions through the win panel's NEXT and the level screen");
    app.add_flag("--demo-report", o.report,
                 "With --demo: a \"soak\" line each game minute (memory), at each mission's start and end "
                 "(object counts) and for each console warning or error");
    app.add_option("--frames", o.frames, "Stop after this many frames")->group("");
    app.add_option("--screenshot", o.screenshot, "With --frames: save the last frame as PNG")->group("");

    std::vector<std::string> scenarioFiles;
    bool verbose = false;
    bool windowed = false;
    double timeLimit = nr::ScenarioOptions{}.timeLimit;
    auto* scenario = app.add_subcommand("scenario", "Run scenario files");
    scenario->add_option("FILE", scenarioFiles, "Scenario files")->required();
    scenario->add_flag("--verbose", verbose, "Echo each command");
    scenario->add_flag("--window", windowed, "Run in a window");
    scenario->add_option("--data-dir", o.dataDir, "Use this data directory instead of a fresh one");
    scenario->add_option("--content", o.content, "The content folder to use");
    scenario->add_option("--seed", o.seed, "Seed of the random numbers");
    scenario->add_option("--fixed-dt", o.fixedDt, "Frame time in seconds")->check(kFrameTime);
    scenario->add_option("--time-limit", timeLimit, "Real seconds one file may run (default 300)")
        ->check(CLI::Range(1.0, 86400.0).description("S"));

    auto* check = app.add_subcommand("check-content", "Validate every scene and prefab");
    check->add_option("--content", o.content, "The content folder to check");

    std::vector<std::string> settingsArgs;
    bool yes = false;
    auto* settings = app.add_subcommand(
        "settings", "Read or change the settings store: list | get KEY | set KEY VALUE | reset --yes");
    settings->add_option("COMMAND", settingsArgs, "list | get KEY | set KEY VALUE | reset");
    settings->add_flag("--yes", yes, "Confirm reset");
    settings->add_option("--data-dir", o.dataDir, "Where the settings store is");
    // The program's own options (--verbose) may follow these subcommands' words too.
    settings->fallthrough();
    check->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(app, e.what());
    }
    if (!o.window.empty()) {
        int w = 0, h = 0;
        if (!nr::parseWindowSize(o.window, w, h))
            return usageError(app,
                              fmt::format("--window: wants a size such as 1280x720, not \"{}\"", o.window));
    }
    // The player sees warnings and errors; the game's diagnostics go to console.log unless asked for.
    nr::console().setEchoLevel(verboseConsole || verbose ? nr::LogLevel::Debug : nr::LogLevel::Warning);

    const std::string contentDir = findContentDir(o.content);

    if (*settings) {
        if (int rc = nr::settingsUsageError(settingsArgs, yes, nr::keys::kAll); rc != 0) {
            std::cerr << helpHint(app) << "\n";
            return rc;
        }
        std::string dataDir = usableDataDir(o.dataDir);
        if (dataDir.empty()) return 1;
        return nr::runSettingsCommand(settingsArgs, dataDir, yes, nr::keys::kAll, std::cout);
    }
    if (*check) {
        return nr::checkContent(contentDir, std::cout);
    }
    if (*scenario) {
        if (!o.dataDir.empty() && usableDataDir(o.dataDir).empty()) return 1;
        nr::ScenarioOptions so;
        so.contentDir = contentDir;
        so.dataDir = o.dataDir;
        so.seed = o.seed;
        so.fixedDt = o.fixedDt;
        so.verbose = verbose;
        so.window = windowed;
        so.timeLimit = timeLimit;
        if (windowed) so.windowHooks = nr::ScenarioView::hooks();
        return nr::runScenarios(scenarioFiles, so);
    }

    if (!o.demo) {
        const char* alone = o.level >= 0    ? "--level"
                            : o.rounds > 0  ? "--demo-rounds"
                            : o.minutes > 0 ? "--demo-minutes"
                            : o.menus       ? "--demo-menus"
                            : o.report      ? "--demo-report"
                                            : nullptr;
        if (alone) return usageError(app, fmt::format("{} goes with --demo", alone));
    }
    if (o.rounds > 0 && o.minutes > 0)
        return usageError(app, "--demo-rounds and --demo-minutes: one or the other");
    // The demo keeps the player's progress out of it: its settings live in memory unless --data-dir
    // names a folder. A game that cannot save would lose the player's progress without a word: stop.
    std::string dataDir;
    if (!o.demo || !o.dataDir.empty()) {
        dataDir = usableDataDir(o.dataDir);
        if (dataDir.empty()) return 1;
        nr::console().openLogFile(dataDir + "/console.log");
    }
    if (o.demo && o.headless) return demoHeadless(o, contentDir, dataDir);
    if (o.headless) return playHeadless(o, contentDir, dataDir);
    nr::WindowOptions wo;
    nr::parseWindowSize(o.window, wo.width, wo.height);
    wo.contentDir = contentDir;
    wo.dataDir = dataDir;
    wo.scene = o.scene;
    wo.fullscreen = o.fullscreen;
    wo.mute = o.mute;
    wo.seed = o.seed;
    wo.frames = o.frames;
    wo.screenshot = o.screenshot;
    if (o.demo) {
        auto demo = std::make_shared<std::unique_ptr<nr::Demo>>();
        wo.start = [demo, &o](nr::Engine& engine) {
            *demo = std::make_unique<nr::Demo>(engine, demoOptions(o));
            return (*demo)->start();
        };
        wo.afterFrame = [demo](nr::Engine&) { return *demo && (*demo)->afterFrame(); };
        int code = nr::runWindowed(wo, [&] { return demoHeadless(o, contentDir, dataDir); });
        if (*demo) {
            (*demo)->printTable(std::cout);
            if (code == 0) code = (*demo)->exitCode();
        }
        return code;
    }
    // Without a display the game shows what it is: the autopilot plays it (leaving the progress alone).
    return nr::runWindowed(wo, [&] { return demoHeadless(o, contentDir, std::string()); });
}
