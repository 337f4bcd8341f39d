// The mission city scene: loading it (generators and creation steps) must fit a loading screen, and ten
// minutes of play with the ambulance on the road must simulate far faster than real time in a process
// that stays small.

#include "mission/Vok52MyGameManager.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiNavigator.h"
#include "story/dailogs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr const char* kScene = "VokNightCity";
constexpr double kFrame = 1.0 / 60.0;
constexpr double kGameSeconds = 600;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Peak resident memory of this process so far, in MB (0 when /proc is not there).
double peakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

std::unique_ptr<nr::Engine> freshEngine(int level) {
    nr::Registry::get().resetSharedFields();
    nr::EngineOptions options;
    options.contentDir = NR_SOURCE_CONTENT_DIR;
    auto engine = std::make_unique<nr::Engine>(options);
    engine->settings().setInt("Clevels", level);
    return engine;
}

size_t errorsSince(size_t from) {
    const auto& lines = nr::console().lines();
    return size_t(std::count_if(lines.begin() + long(from), lines.end(),
                                [](const nr::ConsoleLine& l) { return l.level == nr::LogLevel::Error; }));
}

void BM_MissionLoad(benchmark::State& state) {
    nr::console().setEcho(false);
    double objects = 0, firstFrameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = freshEngine(0);
        state.ResumeTiming();
        if (!engine->scenes().loadSceneNow(kScene)) {
            state.SkipWithError("the mission scene did not load (see the console record)");
            break;
        }
        state.PauseTiming();
        objects = double(engine->scene().allObjects().size());
        // The start steps run in the first frame: shown beside the load, not part of it.
        auto t0 = Clock::now();
        engine->frame(kFrame);
        firstFrameMs = msSince(t0);
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["target_ms"] = 200;
}

// The driver, a player who knows the streets: throttle held, it tours the city's road grid from junction
// to junction in a seeded random walk (no U-turns, over the river only by its bridges), steers with
// "Horizontal" towards the next junction and brakes before a turn. When the ambulance has run into
// something it backs out with the wheel turned towards its way, and when backing out twice got it
// nowhere it presses the HUD's reset button.
class Driver {
  public:
    explicit Driver(nr::Button* reset) : reset_(reset) {}

    int reversals = 0;
    int resets = 0;
    int junctions = 0;

    void step(double t, const nr::SceneObject& vehicle, float speed, nr::Input& input) {
        const nr::Vec3 p = vehicle.position();
        if (!started_) start(p, vehicle.forward());
        if (std::hypot(p.x - nodeX(next_[0]), p.z - nodeZ(next_[1])) < 9) advance();
        const float off = offCourse(vehicle, nodeX(next_[0]), nodeZ(next_[1]));

        if (reversingUntil_ > t) {
            // Backing up swings the nose the other way from the wheel.
            input.hold("Vertical", -1);
            input.hold("Horizontal", off > 0 ? -1.0f : 1.0f);
            if (t + kFrame >= reversingUntil_) {
                failedReversals_ = nr::distance(p, reversedFrom_) < 1.5f ? failedReversals_ + 1 : 0;
                if (failedReversals_ >= 2 && reset_ && reset_->pressable()) {
                    reset_->click();
                    ++resets;
                    failedReversals_ = 0;
                }
            }
            return;
        }
        stuckFor_ = std::fabs(speed) < 1.0f ? stuckFor_ + kFrame : 0;
        if (stuckFor_ > 1.0 && t > 2.0) {
            stuckFor_ = 0;
            reversingUntil_ = t + 2.5;
            reversedFrom_ = p;
            ++reversals;
            return;
        }

        // Full speed on a straight, slower towards a junction where the way turns or while still turning.
        const float toNext = std::hypot(p.x - nodeX(next_[0]), p.z - nodeZ(next_[1]));
        float wanted = 25;
        if (std::fabs(off) > 25) wanted = 7;
        if (toNext < 40 && turnsAtNext_) wanted = std::min(wanted, 8.0f);
        input.hold("Vertical", speed < wanted ? 1.0f : speed > wanted + 2 ? -1.0f : 0.0f);
        input.hold("Horizontal", std::clamp(off / 20.0f, -1.0f, 1.0f));
    }

  private:
    static constexpr int kLines = 9;  // avenues and streets 1..9, 70 m apart, through the origin at 5
    static float nodeX(int avenue) { return -350.0f + 70.0f * float(avenue); }
    static float nodeZ(int street) { return -350.0f + 70.0f * float(street); }
    static bool bridged(int avenue) { return avenue == 2 || avenue == 5 || avenue == 8; }

    // Degrees the point lies to the right of the vehicle's heading, in -180..180.
    static float offCourse(const nr::SceneObject& vehicle, float x, float z) {
        const nr::Vec3 f = vehicle.forward();
        const nr::Vec3 p = vehicle.position();
        float deg = float((std::atan2(x - p.x, z - p.z) - std::atan2(f.x, f.z)) * 180 / std::numbers::pi);
        while (deg > 180) deg -= 360;
        while (deg < -180) deg += 360;
        return deg;
    }

    // The nearest junction ahead along the road the vehicle stands on.
    void start(nr::Vec3 p, nr::Vec3 f) {
        started_ = true;
        int av = std::clamp(int(std::lround((p.x + 350) / 70)), 1, kLines);
        int st = std::clamp(int(std::lround((p.z + 350) / 70)), 1, kLines);
        if (std::fabs(f.z) >= std::fabs(f.x)) {
            int ahead = f.z < 0 ? int(std::floor((p.z + 350) / 70)) : int(std::ceil((p.z + 350) / 70));
            next_ = {av, std::clamp(ahead, 1, kLines)};
            dir_ = {0, f.z < 0 ? -1 : 1};
        } else {
            int ahead = f.x < 0 ? int(std::floor((p.x + 350) / 70)) : int(std::ceil((p.x + 350) / 70));
            next_ = {std::clamp(ahead, 1, kLines), st};
            dir_ = {f.x < 0 ? -1 : 1, 0};
        }
        pickAfter();
    }

    void advance() {
        ++junctions;
        next_ = {next_[0] + after_[0], next_[1] + after_[1]};
        turnsAtNext_ = false;
        dir_ = after_;
        pickAfter();
    }

    // The way out of the next junction: straight on, left or right, where a road goes.
    void pickAfter() {
        const int options[3][2] = {{dir_[0], dir_[1]}, {dir_[1], -dir_[0]}, {-dir_[1], dir_[0]}};
        int allowed[3], n = 0;
        for (int i = 0; i < 3; ++i) {
            int a = next_[0] + options[i][0], s = next_[1] + options[i][1];
            if (a < 1 || a > kLines || s < 1 || s > kLines) continue;
            const bool crossesRiver = std::min(s, next_[1]) == 5 && std::max(s, next_[1]) == 6;
            if (crossesRiver && !bridged(a)) continue;
            allowed[n++] = i;
        }
        if (n == 0) {  // a dead end: back the way it came
            after_ = {-dir_[0], -dir_[1]};
        } else {
            rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
            const int pick = allowed[(rng_ >> 33) % uint64_t(n)];
            after_ = {options[pick][0], options[pick][1]};
        }
        turnsAtNext_ = after_ != dir_;
    }

    nr::Button* reset_;
    bool started_ = false;
    std::array<int, 2> next_{5, 5};  // avenue, street of the junction driven to
    std::array<int, 2> dir_{0, -1};  // the way the vehicle goes towards it
    std::array<int, 2> after_{0, -1};
    bool turnsAtNext_ = false;
    uint64_t rng_ = 52;
    nr::Vec3 reversedFrom_;
    int failedReversals_ = 0;
    double stuckFor_ = 0;
    double reversingUntil_ = -1;
};

void BM_MissionDrive10min(benchmark::State& state) {
    nr::console().setEcho(false);
    double wallS = 0, gameS = 0, distance = 0, maxSpeed = 0, errors = 0, reversals = 0, resets = 0,
           junctions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = freshEngine(0);
        if (!engine->scenes().loadSceneNow(kScene)) {
            state.SkipWithError("the mission scene did not load (see the console record)");
            break;
        }
        engine->frame(kFrame);  // start steps: the level is set up, its cutscene plays
        nr::dailogs* dialogue = nr::dailogs::instance;
        nr::Vok52MyGameManager* manager = nr::Vok52MyGameManager::ins;
        if (!dialogue || !manager || manager->dVC.empty() || !manager->dVC[0]) {
            state.SkipWithError("the mission scene has no dialogue, level manager or vehicle");
            break;
        }
        dialogue->callOperation("offPanal");
        manager->callOperation("ControllSwitchToDvc");
        engine->frame(kFrame);
        nr::SceneObject* vehicle = manager->dVC[0];
        auto* controller = vehicle->getComponent<nr::VehicleController>();
        if (!controller || !controller->driverControl) {
            state.SkipWithError("the ambulance did not take the driver's control");
            break;
        }
        nr::SceneObject* resetObject = engine->scene().find("Reset", true);
        Driver driver(resetObject ? resetObject->getComponent<nr::Button>() : nullptr);
        nr::Input& input = nr::Engine::current().input();
        const size_t consoleFrom = nr::console().lines().size();
        const int frames = int(std::lround(kGameSeconds / kFrame));
        nr::Vec3 last = vehicle->position();
        distance = maxSpeed = 0;
        state.ResumeTiming();

        const double game0 = engine->time().time();
        auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f) {
            driver.step(f * kFrame, *vehicle, controller->forwardSpeed, input);
            engine->frame(kFrame);
            nr::Vec3 p = vehicle->position();
            distance += double((p - last).length());
            last = p;
            maxSpeed = std::max(maxSpeed, double(std::fabs(controller->forwardSpeed)));
        }
        wallS = msSince(t0) / 1000.0;
        gameS = engine->time().time() - game0;
        state.SetIterationTime(wallS);

        state.PauseTiming();
        errors = double(errorsSince(consoleFrom));
        reversals = driver.reversals;
        resets = driver.resets;
        junctions = driver.junctions;
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["game_s"] = gameS;
    state.counters["realtime_x"] = wallS > 0 ? gameS / wallS : 0;
    state.counters["distance_m"] = distance;
    state.counters["max_speed_mps"] = maxSpeed;
    state.counters["junctions"] = junctions;
    state.counters["reversals"] = reversals;
    state.counters["resets"] = resets;
    state.counters["console_errors"] = errors;
    state.counters["rss_mb"] = peakRssMb();
    state.counters["target_s"] = 3;
    state.counters["target_rss_mb"] = 120;
}

// The drive first, so that its peak memory is that of one mission and not of many loads before it.
// What the pad and keyboard focus costs a windowed frame: finding the buttons a tap could reach over the
// mission's canvases (HUD, chat and objective panels, the hidden result panels), every frame.
void BM_UiNavigatorRefresh(benchmark::State& state) {
    nr::console().setEcho(false);
    auto engine = freshEngine(0);
    if (!engine->scenes().loadSceneNow(kScene)) {
        state.SkipWithError("the mission scene did not load (see the console record)");
        return;
    }
    engine->input().setScreenSize({1280, 720});
    for (int i = 0; i < 10; ++i) engine->frame(kFrame);
    // In play, as the name says: the opening cutscene skipped and its chat closed, the HUD up.
    nr::dailogs* dialogue = nr::dailogs::instance;
    if (!dialogue) {
        state.SkipWithError("the mission scene has no dialogue");
        return;
    }
    dialogue->callOperation("offPanal");
    for (int i = 0; i < 10; ++i) engine->frame(kFrame);
    nr::UiNavigator nav;
    for (auto _ : state) nav.refresh(*engine);
    state.counters["buttons"] = double(nav.buttons().size());
}

BENCHMARK(BM_MissionDrive10min)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_UiNavigatorRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionLoad)->Unit(benchmark::kMillisecond);

}  // namespace
