// The mission city: the prefab with its generators must load and run its creation steps (renderers read
// their models, colliders enter the physics world) in a small part of the mission scene's 200 ms.

#include "platform/Engine.h"
#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadCity(benchmark::State& state) {
    nr::console().setEcho(false);
    nr::Engine engine(nr::EngineOptions{});
    const std::string text = R"({"objects": [{"prefab": "city"}]})";
    double objects = 0, colliders = 0, lights = 0, renderers = 0;
    for (auto _ : state) {
        nr::SceneLoad load = nr::SceneFile::loadString(engine, text, "city_bench.json");
        if (!load) {
            state.SkipWithError(load.error.c_str());
            break;
        }
        state.PauseTiming();
        objects = double(load.scene->allObjects().size());
        colliders = double(load.scene->findObjectsOfType<nr::Collider>().size());
        lights = double(load.scene->findObjectsOfType<nr::Light>().size());
        renderers = double(load.scene->findObjectsOfType<nr::MeshRenderer>().size());
        load.scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["colliders"] = colliders;
    state.counters["lights"] = lights;
    state.counters["renderers"] = renderers;
}
BENCHMARK(BM_LoadCity)->Unit(benchmark::kMillisecond);

}  // namespace
