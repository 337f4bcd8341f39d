// The front end's figures:
//   BM_SceneLoad/SpeedMenu, BM_SceneLoad/VokNightCity   the loading work behind a loading panel: the scene
//       file read, built and made live, headless (target: 300 ms each); its first frame beside it
//   BM_GarageFrame   a whole frame of the robot garage with its turntable turning, as the window runs it,
//       on the software rasteriser (llvmpipe, LP_NUM_THREADS=2) at 1280 x 720 (target: a median of 60
//       frames a second or more); in a hidden SDL window (under Xvfb on a machine without a display)

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Each frame advances the game by this fixed step however long it takes to draw, so a run
// simulates the same stretch of game time on a slow machine and a fast one.
constexpr double kDt = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;
// Indexed by the benchmark's argument, so the DenseRange at the registration of BM_SceneLoad must
// cover exactly these entries.
const char* const kScenes[] = {"SpeedMenu", "VokNightCity"};

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Nearest-rank percentile. The vector comes by value, so sorting leaves the caller's order alone.
// With 300 samples, p = 0.5 gives int(149.5 + 0.5) = index 150 and p = 0.99 gives int(296.51) =
// index 296. No samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The shared fields are reset before the engine exists, so that one run does not start from what
// the last one left in them. The build list is read here too, which keeps it out of the timed part
// of a scene load.
std::unique_ptr<nr::Engine> freshEngine() {
    nr::Registry::get().resetSharedFields();
    nr::EngineOptions options;
    options.contentDir = NR_SOURCE_CONTENT_DIR;
    auto engine = std::make_unique<nr::Engine>(options);
    engine->scenes().loadBuildList(options.contentDir);
    return engine;
}

void BM_SceneLoad(benchmark::State& state) {
    nr::console().setEcho(false);
    const char* name = kScenes[state.range(0)];
    state.SetLabel(name);
    double objects = 0, firstFrameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = freshEngine();
        state.ResumeTiming();
        // The one call inside the timed stretch: building the engine, the first frame and the
        // teardown all run with the timer paused.
        if (!engine->scenes().loadSceneNow(name)) {
            state.SkipWithError("the scene did not load (see the console record)");
            break;
        }
        state.PauseTiming();
        objects = double(engine->scene().allObjects().size());
        auto t0 = Clock::now();
        engine->frame(kDt);
        firstFrameMs = msSince(t0);
        // Destroyed by hand while the timer is still paused; left to the end of the loop body, the
        // teardown would count as loading time.
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_SceneLoad)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The robot garage in a hidden window, drawn and swapped every frame while a drag turns the turntable.
void BM_GarageFrame(benchmark::State& state) {
    nr::console().setEcho(false);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("bench_frontend", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // Covers both failures, since a missing window leaves the context null. The error text is read
    // before the cleanup calls can change it.
    if (!context) {
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    // No waiting for the display's refresh, which would otherwise cap the frame rate being
    // measured.
    SDL_GL_SetSwapInterval(0);
    {
        // This inner scope makes the renderer and engine go away while the GL context is still
        // current.
        auto engine = freshEngine();
        nr::Renderer renderer;
        std::string error;
        // The scene is loaded only once the renderer is up; an empty error text is taken to mean
        // that the scene failed.
        if (!renderer.init(error) || !engine->scenes().loadSceneNow("SpeedMenu")) {
            state.SkipWithError(error.empty() ? "SpeedMenu did not load" : error.c_str());
        } else {
            renderer.setResolutionScale(0);  // the window's automatic share
            engine->drawHook = [&] { renderer.drawFrame(*engine, kWidth, kHeight); };
            engine->frame(kDt);
            nr::SceneObject* story = engine->scene().find("Story");
            if (auto* b = story ? story->getComponent<nr::Button>() : nullptr) b->click();
            nr::SceneObject* dragArea = engine->scene().find("Drag Area");
            // Settle: shader variants, the automatic resolution share.
            for (int i = 0; i < 120; ++i) {
                engine->frame(kDt);
                SDL_GL_SwapWindow(window);
            }
            std::vector<double> ms;
            for (auto _ : state) {
                auto t0 = Clock::now();
                // Fed before the frame so that this frame handles it. Without a drag area the loop
                // still runs, with nothing dragged.
                if (dragArea) engine->input().drag(dragArea, 4, 0);
                engine->frame(kDt);
                SDL_GL_SwapWindow(window);
                // Blocks until the queued GL work is done, so the time covers the drawing itself
                // and not just the issuing of commands.
                glFinish();
                double s = std::chrono::duration<double>(Clock::now() - t0).count();
                // Google Benchmark takes manual times in seconds, while the list for the
                // percentiles holds milliseconds.
                state.SetIterationTime(s);
                ms.push_back(s * 1000);
            }
            // The hook holds references to the renderer and engine, so it is dropped before either
            // is torn down.
            engine->drawHook = nullptr;
            const double p50 = percentile(ms, 0.5);
            state.counters["p50_ms"] = p50;
            state.counters["p99_ms"] = percentile(ms, 0.99);
            // A median of 16.67 ms gives 60 frames a second; the test avoids dividing by zero when
            // nothing was recorded.
            state.counters["median_fps"] = p50 > 0 ? 1000 / p50 : 0;
            state.counters["scale"] = renderer.resolutionScale();
            nr::RenderStats st = renderer.stats();
            state.counters["draws"] = st.drawCalls;
            state.counters["tris"] = st.triangles;
            if (std::getenv("NR_RENDER_PROFILE")) {
                // The names match stageMs by index, so a change to the stages or their order must
                // be made here as well.
                static const char* const kNames[nr::RenderStats::kStages] = {
                    "prep", "shadow", "map", "opaque", "dynamic", "sky", "transparent", "glows", "overlay"};
                for (int i = 0; i < nr::RenderStats::kStages; ++i) state.counters[kNames[i]] = st.stageMs[i];
            }
        }
        renderer.shutdown();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_GarageFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
