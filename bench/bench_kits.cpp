// Cost of the movement kits per frame: a vehicle driving through a city of static boxes (beside the same
// city without it), and many tweens and path movers at once.

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/PathMover.h"
#include "platform/kits/Tween.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// Every allocation through the global operator new, to show that a driving step allocates nothing.
static std::atomic<long> gAllocations{0};
// The counting pair: GCC cannot see that these two match each other.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace nr::bench {
namespace {

constexpr double kStep = 0.02;  // one physics step per frame

std::unique_ptr<Engine> quietEngine() {
    console().setEcho(false);
    return std::make_unique<Engine>(EngineOptions{});
}

// 2,000 buildings on a grid with 30 m streets between them, on one large road; x = 0 runs along a street.
void buildCity(Scene& s) {
    SceneObject* road = s.createObject("Road");
    road->setPosition({0, -0.5f, 0});
    road->addComponent<BoxCollider>()->size = Vec3{3000, 1, 3000};
    for (int i = 0; i < 2000; ++i) {
        SceneObject* b = s.createObject("Building");
        b->setPosition({float(i % 45 - 22) * 40.0f + 20, 5, float(i / 45 - 22) * 40.0f});
        b->addComponent<BoxCollider>()->size = Vec3{10, 10, 10};
    }
}

VehicleController* buildCar(Scene& s) {
    SceneObject* car = s.createDetached("CAR");
    car->setPosition({0, 1, 0});
    car->addComponent<BoxCollider>()->size = Vec3{2, 1, 4};
    car->addComponent<Rigidbody>()->mass = 1500;
    auto* vc = car->addComponent<VehicleController>();
    const Vec3 spots[] = {
        {-0.9f, -0.4f, 1.4f}, {0.9f, -0.4f, 1.4f}, {-0.9f, -0.4f, -1.4f}, {0.9f, -0.4f, -1.4f}};
    for (Vec3 p : spots) {
        SceneObject* w = s.createDetached("Wheel", car);
        w->setLocalPosition(p);
        vc->wheels.push_back(w);
    }
    s.goLive({car});
    vc->driverControl = true;
    return vc;
}

void BM_CityStep(benchmark::State& state) {
    auto engine = quietEngine();
    buildCity(engine->scene());
    VehicleController* vc = state.range(0) ? buildCar(engine->scene()) : nullptr;
    engine->input().hold("Vertical", 1);
    for (int i = 0; i < 100; ++i) engine->frame(kStep);
    float fastest = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        engine->frame(kStep);
        if (!vc) continue;
        fastest = std::max(fastest, vc->forwardSpeed);
        if (vc->object()->position().z > 800)
            vc->object()->setPosition({0, 1, -800});  // down the street again
    }
    if (vc) state.counters["topSpeed"] = fastest;
    state.counters["allocsPerStep"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_CityStep)->Arg(0)->Arg(1)->ArgName("vehicle")->Unit(benchmark::kMicrosecond);

void BM_Tweens(benchmark::State& state) {
    auto engine = quietEngine();
    for (int i = 0; i < state.range(0); ++i)
        Tween::scale(engine->scene().createObject("Button"), {1.2f, 1.2f, 1}, 0.5f)
            .setEase(Ease::OutElastic)
            .setLoopPingPong();
    engine->frame(1.0 / 60);
    for (auto _ : state) engine->frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Tweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PathMovers(benchmark::State& state) {
    auto engine = quietEngine();
    for (int i = 0; i < state.range(0); ++i) {
        auto* m = engine->scene().createObject("Walker")->addComponent<PathMover>();
        m->points = {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}};
        m->loop = true;
        m->StartMove();
    }
    engine->frame(1.0 / 60);
    for (auto _ : state) engine->frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PathMovers)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nr::bench
