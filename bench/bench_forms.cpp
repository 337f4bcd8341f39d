// The free city ("VokNightCity free  mode"):
//   BM_FreeCityFrame      one engine frame headless, with the sixty cars of the scene driving, its enemies
//   and
//                         the robot walking, without drawing (target: 1 ms)
//   BM_TransformFrames    every frame of three transformations in a row (robot to car, car to plane, plane to
//                         robot), headless: the forms are shown and hidden, never loaded (target: none above
//                         4 ms)
//   BM_FreeCityWindow     a whole frame in a 1280x720 window (engine step, renderer with the automatic
//                         resolution share, swap) while the car drives up an avenue with the traffic (target:
//                         median 20 ms on Mesa's software renderer with LP_NUM_THREADS=2); skipped without a
//                         display (run it under xvfb-run)

#include "combat/Enemy.h"
#include "combat/EnemyShoot1.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/window/Window.h"
#include "transform/FormRig.h"
#include "transform/TrafficDriver.h"
#include "transform/Zem515RoboTransformControler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// loadSceneNow is given this exact string, including the two spaces before "mode".
constexpr const char* kScene = "VokNightCity free  mode";
constexpr double kFrame = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the system time cannot distort a frame's time.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Takes the samples by value, so sorting leaves the caller's list in frame order. The rank is
// rounded to the nearest index: for 1,200 samples and p = 0.99, 0.99 * 1199 + 0.5 = 1187.51, which
// picks index 1187 and leaves 12 slower frames above it. No samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    // An empty list gives 0 instead of a division by zero.
    return v.empty() ? 0 : s / double(v.size());
}

// The free city loaded and past its first second: the traffic spawned and on its way.
std::unique_ptr<nr::Engine> freeCity() {
    // The registry outlives each engine, and several engines are made in one process, so shared
    // fields are reset before each load to keep one run's values out of the next.
    nr::Registry::get().resetSharedFields();
    nr::EngineOptions options;
    options.contentDir = NR_SOURCE_CONTENT_DIR;
    auto engine = std::make_unique<nr::Engine>(options);
    // Null means the scene did not load; each caller has to test for it before using the engine.
    if (!engine->scenes().loadSceneNow(kScene)) return nullptr;
    for (int i = 0; i < 60; ++i) engine->frame(kFrame);
    return engine;
}

int running(const nr::Scene& scene) {
    int n = 0;
    // This walks the scene's drivers, so the benchmarks call it only after their timed loops.
    for (nr::TrafficDriver* d : scene.findObjectsOfType<nr::TrafficDriver>()) n += d->running();
    return n;
}

void BM_FreeCityFrame(benchmark::State& state) {
    nr::console().setEcho(false);
    auto engine = freeCity();
    if (!engine) {
        state.SkipWithError("the free city did not load (see the console record)");
        return;
    }
    // Held once before the loop and not released, so the input stays the same for every timed
    // frame.
    engine->input().hold("Vertical", 0.5f);  // the robot walks up its avenue
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine->frame(kFrame);
        // SetIterationTime takes seconds, while the list and the counters are in milliseconds.
        double s = msSince(t0) / 1000;
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["mean_ms"] = mean(ms);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["cars"] = running(engine->scene());
    state.counters["enemies"] = double(engine->scene().findObjectsOfType<nr::EnemyShoot1>().size());
    state.counters["wanderers"] = double(engine->scene().findObjectsOfType<nr::Enemy>().size());
    state.counters["target_ms"] = 1;
}
BENCHMARK(BM_FreeCityFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

void BM_TransformFrames(benchmark::State& state) {
    nr::console().setEcho(false);
    double worst = 0, p99 = 0, frames = 0;
    for (auto _ : state) {
        // Each iteration loads a fresh city, and the pause keeps that load and its 60 warm-up
        // frames out of the reported time.
        state.PauseTiming();
        auto engine = freeCity();
        if (!engine) {
            state.SkipWithError("the free city did not load (see the console record)");
            return;
        }
        auto* controller = engine->scene().findObjectOfType<nr::Zem515RoboTransformControler>();
        if (!controller) {
            state.SkipWithError("the free city has no transformation controller");
            return;
        }
        state.ResumeTiming();
        std::vector<double> ms;
        // Makes the request, then times each of the next `count` frames on its own. The request
        // runs before the first t0, so max_ms and p99_ms cover only the frames, while the
        // benchmark's own timer covers both.
        auto play = [&](auto request, int count) {
            request();
            for (int i = 0; i < count; ++i) {
                auto t0 = Clock::now();
                engine->frame(kFrame);
                ms.push_back(msSince(t0));
            }
        };
        // 180 + 240 + 240 = 660 frames, or 11 s of game time. Each count has to leave its sequence
        // time to end before the next request; shortening one can make the check for the robot
        // below fail.
        play([&] { controller->start_transformationto_Obj("car"); }, 180);
        play([&] { controller->transform_objto_obj("plane"); }, 240);
        play([&] { controller->start_transformationto_Obj("robot"); }, 240);
        state.PauseTiming();
        // Without this check, sequences that never ran to the end could still report a good worst
        // frame.
        if (engine->scene().findObjectOfType<nr::FormRig>()->object()->name() != "robot") {
            state.SkipWithError("the sequences did not end as the robot");
            return;
        }
        // The worst frame is kept across all iterations, while p99 and the frame count are
        // overwritten and so describe the last one.
        worst = std::max(worst, *std::max_element(ms.begin(), ms.end()));
        p99 = percentile(ms, 0.99);
        frames = double(ms.size());
        // The engine is torn down while the timer is paused, so freeing the city is not counted
        // either.
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["max_ms"] = worst;
    state.counters["p99_ms"] = p99;
    state.counters["frames"] = frames;
    state.counters["target_ms"] = 4;
}
// There is no manual time here: the reported time is that of the whole 660-frame run, and the 4 ms
// target is to be compared with max_ms.
BENCHMARK(BM_TransformFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreeCityWindow(benchmark::State& state) {
    nr::console().setEcho(false);
    nr::WindowConfig config;
    config.title = "bench_forms";
    // With vsync on, the swap could wait for the display and the frame time would show the refresh
    // rate instead of the work.
    config.vsync = false;
    nr::Window::Failure failure;
    std::string error;
    std::unique_ptr<nr::Window> window = nr::Window::open(config, failure, error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    nr::Renderer renderer;
    if (!renderer.init(error)) {
        state.SkipWithError(("no renderer: " + error).c_str());
        return;
    }
    // Zero selects the automatic resolution share; the share in use at the end is reported as
    // "scale".
    renderer.setResolutionScale(0);
    {
        // The engine lives in this inner block, so it is destroyed before the renderer shuts down
        // and before the window closes.
        auto engine = freeCity();
        if (!engine) {
            state.SkipWithError("the free city did not load (see the console record)");
            renderer.shutdown();
            return;
        }
        nr::FormRig* rig = engine->scene().findObjectOfType<nr::FormRig>();
        rig->object()->setPosition({2.25f, 0.1f, -270});  // the south end of Avenue 5, northbound
        rig->ShowForm("car");
        // The frame call runs this hook, so timing engine->frame covers the step, the drawing and
        // the swap together. It captures locals by reference and must not outlive them.
        engine->drawHook = [&] {
            int w = 0, h = 0;
            window->drawableSize(w, h);
            renderer.drawFrame(*engine, w, h);
            window->swap();
        };
        engine->input().hold("Vertical", 0.7f);
        for (int i = 0; i < 60; ++i) engine->frame(kFrame);  // shaders compiled, the car rolling
        std::vector<double> ms;
        for (auto _ : state) {
            auto t0 = Clock::now();
            engine->frame(kFrame);
            double s = msSince(t0) / 1000;
            state.SetIterationTime(s);
            ms.push_back(s * 1000);
        }
        engine->drawHook = nullptr;
        state.counters["p50_ms"] = percentile(ms, 0.5);
        state.counters["p99_ms"] = percentile(ms, 0.99);
        state.counters["scale"] = renderer.resolutionScale();
        state.counters["cars"] = running(engine->scene());
        nr::RenderStats st = renderer.stats();
        state.counters["draws"] = st.drawCalls;
        state.counters["tris"] = st.triangles;
        state.counters["lights"] = st.lights;
        // Setting the variable to anything, even an empty value, adds the stage times.
        if (std::getenv("NR_RENDER_PROFILE")) {
            // The names are matched to stageMs by index, so their order has to follow the
            // renderer's stages. If kStages grows, add a name here too, or the last entries are
            // null pointers.
            static const char* const kNames[nr::RenderStats::kStages] = {
                "prep", "shadow", "map", "opaque", "dynamic", "sky", "transparent", "glows", "overlay"};
            for (int i = 0; i < nr::RenderStats::kStages; ++i) state.counters[kNames[i]] = st.stageMs[i];
        }
        state.counters["target_ms"] = 20;
    }
    renderer.shutdown();
}
BENCHMARK(BM_FreeCityWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
