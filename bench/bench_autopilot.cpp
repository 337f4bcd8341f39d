// The autopilot plays each story level from the scene load to the win panel, through the controls (as
// `nightrescue --demo --level N` does): the time the level took on its clock against its allowance, and
// what a whole level costs to simulate. A level the autopilot cannot win with a quarter of its time left
// is a content fault (allowance, spawn points, traffic): target_taken_s is three quarters of the allowance.

#include "demo/Demo.h"
#include "platform/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/services/Console.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_AutopilotLevel(benchmark::State& state) {
    nr::console().setEcho(false);
    const int level = int(state.range(0));
    nr::Demo::Result result;
    double frames = 0;
    for (auto _ : state) {
        nr::Registry::get().resetSharedFields();
        nr::EngineOptions options;
        options.contentDir = NR_SOURCE_CONTENT_DIR;
        nr::Engine engine(options);
        nr::Demo::Options d;
        d.first = d.last = level;
        d.resultPause = 0;
        nr::Demo demo(engine, d);
        if (!demo.start()) {
            state.SkipWithError("the mission did not load (see the console record)");
            return;
        }
        frames = 0;
        do {
            engine.frame(kFrame);
            ++frames;
        } while (demo.afterFrame());
        if (demo.results().empty() || !demo.results().back().won) {
            state.SkipWithError("the autopilot did not win the level");
            return;
        }
        result = demo.results().back();
    }
    state.counters["allowance_s"] = result.allowance;
    state.counters["taken_s"] = result.allowance - result.timeLeft;
    state.counters["left_pct"] = 100.0 * result.timeLeft / result.allowance;
    state.counters["target_taken_s"] = 0.75 * result.allowance;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_AutopilotLevel)
    ->DenseRange(0, nr::Demo::kLevels - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
