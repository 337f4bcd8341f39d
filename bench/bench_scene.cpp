// Scene file loading: a city-sized file (10,000 objects) must parse, build, resolve and run its creation
// steps well inside a loading screen's frame budget, and a plain object must stay small once loaded.

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Live and peak bytes through the global operator new (the scene's objects, names, lists, the JSON tree).
std::atomic<long long> gLive{0};
// Set back to the current live count before each load, so that it records the high-water mark of
// that load and not of the whole run.
std::atomic<long long> gPeak{0};

// Counts the block's usable size rather than the size asked for, because the delete side has only
// the pointer and must subtract exactly what was added here.
void noteAlloc(void* p) {
    if (!p) return;
    long long now = gLive += (long long)malloc_usable_size(p);
    long long peak = gPeak.load();
    // A failed exchange reloads peak with the stored value, so the loop ends once this total is
    // stored or another thread has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

struct BenchSpin : nr::Behaviour {
    float speed = 0;
    int awoken = 0;
    void awake() override { ++awoken; }
    void update() override { object()->rotate({0, speed, 0}); }
};

constexpr int kRoots = 1000;  // each root: 3 children, each with 2 children: 10 objects per root

// Children are rendered to text before their parent, because a parent embeds them as a finished
// string. The counter n runs over all 10,000 objects, and those with n divisible by 3 carry a
// BenchSpin, which makes 3,334 of them.
std::string cityText() {
    std::string s = "{\"objects\": [\n";
    int n = 0;
    auto object = [&](const std::string& name, float x, float z, const std::string& children) {
        std::string o = fmt::format(R"({{"name": "{}", "position": [{}, 0, {}])", name, x, z);
        if (n++ % 3 == 0) o += R"(, "components": [{"type": "BenchSpin", "fields": {"speed": 1.5}}])";
        if (!children.empty()) o += ", \"children\": [" + children + "]";
        return o + "}";
    };
    for (int r = 0; r < kRoots; ++r) {
        std::string kids;
        for (int c = 0; c < 3; ++c) {
            std::string grand = object("Lamp", 0, 1, "") + ", " + object("Sign", 0, 2, "");
            if (c) kids += ", ";
            kids += object(fmt::format("Building{}", c), float(c) * 10, 0, grand);
        }
        if (r) s += ",\n";
        // Blocks stand on a grid 40 wide with a spacing of 30. The division is done on integers
        // before the cast: r = 85 gives x = 150 and z = 60.
        s += object(fmt::format("Block{}", r), float(r % 40) * 30, float(r / 40) * 30, kids);
    }
    return s + "\n]}";
}

// Large blocks that malloc maps directly are counted apart from the arena, hence the sum. Unlike
// gLive, this also sees memory taken without operator new.
size_t mallocInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_LoadScene10k(benchmark::State& state) {
    nr::console().setEcho(false);
    nr::Engine engine(nr::EngineOptions{});
    const std::string text = cityText();
    double objects = 0, retained = 0, peak = 0, heap = 0;
    for (auto _ : state) {
        const size_t heapBefore = mallocInUse();
        const long long liveBefore = gLive.load();
        gPeak.store(liveBefore);
        nr::SceneLoad load = nr::SceneFile::loadString(engine, text, "city.json");
        if (!load) {
            state.SkipWithError(load.error.c_str());
            break;
        }
        // Reading the counters and releasing the scene stay off the clock, so the timing covers
        // loading alone.
        state.PauseTiming();
        objects = double(load.scene->allObjects().size());
        retained = double(gLive.load() - liveBefore) / objects;
        peak = double(gPeak.load() - liveBefore) / objects;
        heap = double(mallocInUse() - heapBefore) / objects;
        load.scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["retained_B_per_obj"] = retained;
    state.counters["heap_B_per_obj"] = heap;
    state.counters["peak_B_per_obj"] = peak;
    state.counters["input_B_per_obj"] = double(text.size()) / objects;
}
BENCHMARK(BM_LoadScene10k)->Unit(benchmark::kMillisecond);

}  // namespace

NR_REGISTER(BenchSpin, c) {
    c.field("speed", &BenchSpin::speed);
}

// The counting pair: GCC cannot see that these two match each other.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    // malloc(0) may return null, which the next line would take for exhausted memory.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    noteAlloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    // The size has to be read before the block is freed.
    if (p) gLive -= (long long)malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
