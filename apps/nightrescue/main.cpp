// nightrescue: the game's one program. Plays the game, runs scenarios, checks content and edits settings.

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

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
    if (o.frames < 0) nr::logInfo("headless: scene \"{}\"", shown);
    const int frames = o.frames >= 0 ? o.frames : int(20.0 / o.fixedDt);
    for (int i = 0; i < frames; ++i) {
        engine.frame(o.fixedDt);
        if (engine.scene().name() != shown) {
            shown = engine.scene().name();
            nr::logInfo("headless: scene \"{}\"", shown);
        }
        if (engine.application().quitRequested()) break;
    }
    return 0;
}

nr::Demo::Options demoOptions(const Options& o) {
    nr::Demo::Options d;
    if (o.level >= 0) d.first = d.last = o.level;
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
    app.add_option("--fixed-dt", o.fixedDt, "Frame time in seconds for headless and scenario runs")
        ->check(CLI::PositiveNumber);
    app.add_flag("--demo", o.demo, "The autopilot plays the story levels (without a display: headless)");
    app.add_option("--level", o.level, "With --demo: play this story level only")
        ->check(CLI::Range(0, nr::Demo::kLevels - 1));
    app.add_option("--frames", o.frames, "Stop after this many frames")->group("");
    app.add_option("--screenshot", o.screenshot, "With --frames: save the last frame as PNG")->group("");

    std::vector<std::string> scenarioFiles;
    bool verbose = false;
    bool windowed = false;
    auto* scenario = app.add_subcommand("scenario", "Run scenario files");
    scenario->add_option("files", scenarioFiles, "Scenario files")->required();
    scenario->add_flag("--verbose", verbose, "Echo each command");
    scenario->add_flag("--window", windowed, "Run in a window");
    scenario->add_option("--data-dir", o.dataDir, "Use this data directory instead of a fresh one");
    scenario->add_option("--content", o.content, "The content folder to use");
    scenario->add_option("--seed", o.seed, "Seed of the random numbers");
    scenario->add_option("--fixed-dt", o.fixedDt, "Frame time in seconds")->check(CLI::PositiveNumber);

    auto* check = app.add_subcommand("check-content", "Validate every scene and prefab");
    check->add_option("--content", o.content, "The content folder to check");

    std::vector<std::string> settingsArgs;
    bool yes = false;
    auto* settings = app.add_subcommand(
        "settings", "Read or change the settings store: list | get KEY | set KEY VALUE | reset");
    settings->add_option("args", settingsArgs, "list | get KEY | set KEY VALUE | reset")->required();
    settings->add_flag("--yes", yes, "Confirm reset");
    settings->add_option("--data-dir", o.dataDir, "Where the settings store is");

    CLI11_PARSE(app, argc, argv);

    const std::string contentDir = findContentDir(o.content);

    if (*settings) {
        std::string dataDir = nr::resolveDataDir(o.dataDir);
        if (dataDir.empty()) return 1;
        return nr::runSettingsCommand(settingsArgs, dataDir, yes, std::cout);
    }
    if (*check) {
        return nr::checkContent(contentDir, std::cout);
    }
    if (*scenario) {
        nr::ScenarioOptions so;
        so.contentDir = contentDir;
        so.dataDir = o.dataDir;
        so.seed = o.seed;
        so.fixedDt = o.fixedDt;
        so.verbose = verbose;
        so.window = windowed;
        if (windowed) so.windowHooks = nr::ScenarioView::hooks();
        return nr::runScenarios(scenarioFiles, so);
    }

    if (o.level >= 0 && !o.demo) {
        nr::logError("nightrescue: --level goes with --demo");
        return 2;
    }
    // The demo keeps the player's progress out of it: its settings live in memory unless --data-dir
    // names a folder.
    std::string dataDir = o.demo && o.dataDir.empty() ? std::string() : nr::resolveDataDir(o.dataDir);
    if (!dataDir.empty()) nr::console().openLogFile(dataDir + "/console.log");
    if (o.demo && o.headless) return demoHeadless(o, contentDir, dataDir);
    if (o.headless) return playHeadless(o, contentDir, dataDir);
    nr::WindowOptions wo;
    if (!o.window.empty() && !nr::parseWindowSize(o.window, wo.width, wo.height)) {
        nr::logError("nightrescue: --window wants a size such as 1280x720, not \"{}\"", o.window);
        return 2;
    }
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
