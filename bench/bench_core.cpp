// The engine's own overhead: per-frame steps, an empty frame, delayed calls and routines, each beside
// the plain loop that shows the limit; and copies made and destroyed all the time (what a fight does),
// with the objects and components the scene holds then.

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace nr::bench {
namespace {

struct Ticker : Behaviour {
    float v = 0;
    void update() override { v += gameTime().deltaTime(); }
};

// Keeps references in registered fields: the engine nulls those that point at what it frees.
struct Holder : Behaviour {
    SceneObject* target = nullptr;
    std::vector<SceneObject*> targets;
};

struct Waiter : Behaviour {
    int fired = 0;
    void Fire() { ++fired; }
    Routine Loop() {
        for (;;) {
            co_await wait(1.0);
            ++fired;
        }
    }
};

constexpr double kDt = 1.0 / 60.0;

std::unique_ptr<Engine> quietEngine() {
    console().setEcho(false);
    return std::make_unique<Engine>(EngineOptions{});
}

}  // namespace
}  // namespace nr::bench

using nr::bench::Holder;
using nr::bench::Ticker;
using nr::bench::Waiter;
NR_REGISTER(Holder, c) {
    c.field("target", &Holder::target);
    c.field("targets", &Holder::targets);
}
NR_REGISTER(Ticker, c) {
    c.field("v", &Ticker::v);
}
NR_REGISTER(Waiter, c) {
    c.op("Fire", &Waiter::Fire);
    c.op("Loop", &Waiter::Loop);
}

namespace nr::bench {
namespace {

void BM_Behaviours10k_Trivial(benchmark::State& state) {
    auto engine = quietEngine();
    for (int i = 0; i < 10000; ++i) engine->scene().createObject("T")->addComponent<Ticker>();
    engine->frame(kDt);
    for (auto _ : state) engine->frame(kDt);
    state.counters["target_us"] = 50;
}
BENCHMARK(BM_Behaviours10k_Trivial)->Unit(benchmark::kMicrosecond);

// The floor for BM_Behaviours10k_Trivial: the tightest loop a C++ programmer would write for the same
// 10,000 updates, each adding the frame time to its own float, in one contiguous array.
void BM_Behaviours10k_Baseline(benchmark::State& state) {
    std::vector<float> values(10000, 0.0f);
    benchmark::DoNotOptimize(values.data());
    const float dt = float(kDt);
    for (auto _ : state) {
        for (float& v : values) v += dt;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Behaviours10k_Baseline)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    auto engine = quietEngine();
    engine->frame(kDt);
    for (auto _ : state) engine->frame(kDt);
    state.counters["target_us"] = 5;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_DelayedCalls_Schedule100k(benchmark::State& state) {
    double totalNs = 0;
    for (auto _ : state) {
        auto engine = quietEngine();
        std::vector<Waiter*> waiters;
        for (int i = 0; i < 1000; ++i)
            waiters.push_back(engine->scene().createObject("W")->addComponent<Waiter>());
        uint32_t r = 12345;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100000; ++i) {
            r = r * 1664525u + 1013904223u;
            waiters[size_t(i) % waiters.size()]->invoke("Fire", float(r >> 8) * (10.0f / 16777216.0f));
        }
        double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ns * 1e-9);
        totalNs += ns;
    }
    state.counters["ns_each"] = totalNs / double(state.iterations()) / 100000.0;
    state.counters["target_ns_each"] = 150;
}
BENCHMARK(BM_DelayedCalls_Schedule100k)->Unit(benchmark::kMillisecond)->UseManualTime();

// 100,000 pending calls spread over 10 s of game time, advanced so that 1,000 fall due in each frame.
void BM_DelayedCalls_Fire1000(benchmark::State& state) {
    auto engine = quietEngine();
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 1000; ++i)
        waiters.push_back(engine->scene().createObject("W")->addComponent<Waiter>());
    const double frameDt = 0.1;  // 100,000 calls over 10 s: 1,000 per 0.1 s frame
    auto refill = [&] {
        for (int i = 0; i < 100000; ++i)
            waiters[size_t(i) % waiters.size()]->invoke("Fire", float((i % 100000) * 1e-4 + 1e-5));
    };
    refill();
    engine->frame(1e-6);
    int frame = 0;
    for (auto _ : state) {
        engine->frame(frameDt);
        if (++frame == 99) {
            state.PauseTiming();
            engine->frame(1.0);
            refill();
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["target_us"] = 150;
}
BENCHMARK(BM_DelayedCalls_Fire1000)->Unit(benchmark::kMicrosecond)->Iterations(990);

void BM_Routines10k_Wait1s(benchmark::State& state) {
    auto engine = quietEngine();
    for (int i = 0; i < 10000; ++i)
        engine->scene().createObject("R")->addComponent<Waiter>()->startCoroutine("Loop");
    engine->frame(kDt);
    for (auto _ : state) engine->frame(kDt);
    state.counters["target_us"] = 100;
}
BENCHMARK(BM_Routines10k_Wait1s)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// 10,000 running behaviours, 1,000 of them holding references, and 50 copies of a two-object template
// (with a behaviour that refers into the copy) made in each frame and destroyed half a second later, as
// the air combat's shots and effects are. The scene's objects and components at the start of the timed
// frames and at their end show that what is destroyed is freed.
void BM_CopyChurn50(benchmark::State& state) {
    auto engine = quietEngine();
    Scene& scene = engine->scene();
    std::vector<SceneObject*> stable;
    for (int i = 0; i < 10000; ++i) {
        SceneObject* o = scene.createObject("T");
        o->addComponent<Ticker>();
        stable.push_back(o);
    }
    for (size_t i = 0; i < 1000; ++i) {
        auto* h = stable[i]->addComponent<Holder>();
        h->target = stable[(i * 7) % stable.size()];
        h->targets = {stable[i], stable[i + 1]};
    }
    SceneObject* shot = scene.createDetached("Shot");
    SceneObject* trail = scene.createDetached("Trail", shot);
    shot->addComponent<Ticker>();
    auto* inner = shot->addComponent<Holder>();
    inner->target = trail;
    inner->targets = {shot, stable[0]};
    scene.addTemplate(shot);
    auto churn = [&] {
        for (int i = 0; i < 50; ++i) Component::destroy(scene.instantiate(shot), 0.5f);
    };
    for (int i = 0; i < 120; ++i) {
        churn();
        engine->frame(kDt);
    }
    state.counters["objects_start"] = double(scene.allObjects().size());
    state.counters["components_start"] = double(scene.componentCount());
    for (auto _ : state) {
        churn();
        engine->frame(kDt);
    }
    state.counters["objects_end"] = double(scene.allObjects().size());
    state.counters["components_end"] = double(scene.componentCount());
    state.counters["awaiting_reclaim"] = double(engine->awaitingReclaim());
}
BENCHMARK(BM_CopyChurn50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nr::bench
