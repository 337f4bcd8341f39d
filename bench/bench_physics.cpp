// The physics layer doing the work of bench_bullet_raw through scene objects and components: the peer's
// project B (a thousand falling boxes and twenty counting triggers) and a city of static buildings with a
// walking character and a driving body. Every figure is per physics step; allocations are counted with
// a global operator new and Bullet's allocator hook.

#include "BulletProjectB.h"

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletWorld.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

namespace {
// Shared by operator new and Bullet's allocator hook; a step's allocations are the difference
// between two readings. Relaxed order is enough because the counter guards no other data.
std::atomic<long> gAllocations{0};

// malloc(0) may return null, which would be mistaken for running out of memory, so an empty
// request asks for one byte.
void* countedAlloc(size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Unlike countedAlloc this reports failure by returning null, as malloc does, instead of throwing
// through Bullet's code.
void* bulletAlloc(size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}
// The initialiser exists for its side effect: it installs the hook during static initialisation,
// before main runs a benchmark. Memory must be released by the pair that allocated it, so the hook
// has to be in place before Bullet allocates.
const bool gBulletHooked = [] {
    btAlignedAllocSetCustom(&bulletAlloc, &bulletFree);
    return true;
}();
}  // namespace

// Replaces the global operator for the whole program. The array and sized forms below go through
// malloc and free too, so any of these new and delete forms match each other.
void* operator new(size_t n) {
    return countedAlloc(n);
}
void* operator new[](size_t n) {
    return countedAlloc(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace nr::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Plain globals, because every AreaCounter adds to the same two totals; the benchmark zeroes them
// once its scene is built.
long gEnters = 0;
long gLeaves = 0;

// What the peer's areas do on each enter and exit: count.
struct AreaCounter : Behaviour {
    void onTriggerEnter(Collider*) override { ++gEnters; }
    void onTriggerExit(Collider*) override { ++gLeaves; }
};

}  // namespace
}  // namespace nr::bench

using nr::bench::AreaCounter;
NR_REGISTER(AreaCounter, c) {
    (void)c;
}

namespace nr::bench {

namespace {

Vec3 toNr(BulletProjectB::Vec3 v) {
    return {v.x, v.y, v.z};
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Records step times and allocations; the steady state is the second half of the run.
struct StepStats {
    std::vector<double> ms;
    std::vector<long> allocs;
    // Room is made up front because ms grows between the two allocation readings of a step: a
    // reallocation there would be charged to the physics.
    void reserve(size_t n) {
        ms.reserve(n);
        allocs.reserve(n);
    }
    void report(benchmark::State& state) const {
        state.counters["mean_ms"] =
            std::accumulate(ms.begin(), ms.end(), 0.0) / double(std::max<size_t>(ms.size(), 1));
        state.counters["p95_ms"] = percentile(ms, 0.95);
        // With 600 steps the steady figure averages steps 300 to 599 and leaves out the first 300,
        // where buffers may still be growing. The max calls below keep an empty run from dividing
        // by zero.
        const size_t half = allocs.size() / 2;
        state.counters["allocs_per_step"] = double(std::accumulate(allocs.begin(), allocs.end(), 0L)) /
                                            double(std::max<size_t>(allocs.size(), 1));
        state.counters["steady_allocs_per_step"] =
            double(std::accumulate(allocs.begin() + long(half), allocs.end(), 0L)) /
            double(std::max<size_t>(allocs.size() - half, 1));
    }
};

// Drag that gives Bullet the peer's damping of 0.1: velocity x 0.9 per second.
const float kPeerDrag = -std::log(1.0f - BulletProjectB::kLinearDamping);

// Steps the world directly instead of through Engine::frame, so the figures hold physics and event
// dispatch without the rest of a frame. The iterations are successive steps of one simulation, not
// repeats of the same work.
void BM_PhysicsProjectB(benchmark::State& state) {
    console().setEcho(false);
    Engine engine(EngineOptions{});
    Scene& scene = engine.scene();
    // An unchecked cast: it relies on the engine's scene being backed by the Bullet world.
    auto* world = static_cast<physics::BulletWorld*>(scene.physics());
    world->reserveContacts(8192);  // the settled pile steps without a heap allocation
    world->setGravity({0, -BulletProjectB::kGravity, 0});

    SceneObject* ground = scene.createObject("Floor");
    ground->setStatic(true);
    ground->setPosition(toNr(BulletProjectB::kFloorCentre));
    auto* fc = ground->addComponent<BoxCollider>();
    // The shared project gives half extents while a BoxCollider takes the full size, hence the
    // doubling here and for the boxes and triggers.
    fc->size = toNr(BulletProjectB::kFloorHalf) * 2.0f;
    fc->friction = BulletProjectB::kFriction;
    fc->bounciness = BulletProjectB::kRestitution;

    for (int i = 0; i < BulletProjectB::kBoxes; ++i) {
        SceneObject* o = scene.createObject("Box");
        const BulletProjectB::Quat q = BulletProjectB::boxRotation(i);
        o->setPositionAndRotation(toNr(BulletProjectB::boxPosition(i)), Quat{q.x, q.y, q.z, q.w});
        auto* c = o->addComponent<BoxCollider>();
        c->size = toNr(BulletProjectB::kBoxHalf) * 2.0f;
        c->friction = BulletProjectB::kFriction;
        c->bounciness = BulletProjectB::kRestitution;
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = BulletProjectB::kBoxMass;
        rb->drag = kPeerDrag;
        // The same conversion as kPeerDrag: exp(-drag) gives back 1 - damping, the share of the
        // spin left after one second.
        rb->angularDrag = -std::log(1.0f - BulletProjectB::kAngularDamping);
    }
    for (int t = 0; t < BulletProjectB::kTriggers; ++t) {
        SceneObject* o = scene.createObject("Area");
        o->setPosition(toNr(BulletProjectB::triggerCentre(t)));
        auto* c = o->addComponent<BoxCollider>();
        c->size = toNr(BulletProjectB::kTriggerHalf) * 2.0f;
        c->isTrigger = true;
        o->addComponent<AreaCounter>();
    }
    world->flush();  // the scene is built before the clock starts, as the raw scene is
    // Zeroed after the flush, so that only events from the measured steps are counted.
    gEnters = gLeaves = 0;

    StepStats stats;
    stats.reserve(BulletProjectB::kSteps);
    for (auto _ : state) {
        const long a0 = gAllocations.load(std::memory_order_relaxed);
        const auto start = Clock::now();
        world->step(BulletProjectB::kStep);
        // Dispatch follows the step whose events it delivers, and is timed and counted with it.
        world->dispatchEvents();
        stats.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        stats.allocs.push_back(gAllocations.load(std::memory_order_relaxed) - a0);
    }
    stats.report(state);
    state.counters["enters"] = double(gEnters);
    state.counters["leaves"] = double(gLeaves);
    int sleeping = 0;
    // isSleeping adds 0 or 1, so this is the number of bodies at rest after the last step.
    for (Rigidbody* rb : scene.findObjectsOfType<Rigidbody>()) sleeping += rb->isSleeping();
    state.counters["sleeping"] = sleeping;
}
// The count is fixed because the result depends on it: more steps would time more of the settled
// pile and lower the mean.
BENCHMARK(BM_PhysicsProjectB)->Iterations(BulletProjectB::kSteps)->Unit(benchmark::kMillisecond);

// The raw city's layout: 40 x 50 blocks of 24 m, a building of random size in each.
struct CityLayout {
    static constexpr int kColumns = 40;
    static constexpr int kRows = 50;
    static constexpr float kPitch = 24.0f;
    static constexpr float kSizeX = kColumns * kPitch;
    static constexpr float kSizeZ = kRows * kPitch;
    // Blocks are numbered from the negative edge of a city centred on the origin. Across the 960 m
    // width, block 0 is centred at -480 + 12 = -468 and the street after it runs at -480 + 24 =
    // -456.
    static float blockCentre(int i, float size) { return -size / 2 + kPitch * (float(i) + 0.5f); }
    static float streetAfter(int i, float size) { return -size / 2 + kPitch * float(i + 1); }
};

void BM_PhysicsCity(benchmark::State& state) {
    console().setEcho(false);
    Engine engine(EngineOptions{});
    Scene& scene = engine.scene();
    auto* world = static_cast<physics::BulletWorld*>(scene.physics());
    world->setGravity({0, -9.8f, 0});
    using L = CityLayout;

    SceneObject* ground = scene.createObject("Ground");
    ground->setStatic(true);
    ground->setPosition({0, -0.5f, 0});
    // A slab 1 m thick centred at y = -0.5 puts the road surface at y = 0; the extra 100 m leaves
    // a 50 m margin on each side.
    ground->addComponent<BoxCollider>()->size = PositiveVec3(L::kSizeX + 100, 1, L::kSizeZ + 100);
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run builds the same city. The low bits of such
    // a generator repeat soonest, so 8 of them are dropped. Both ends are included: next(5, 8) is
    // 5 plus a remainder of 0 to 3.
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int bx = 0; bx < L::kColumns; ++bx) {
        for (int bz = 0; bz < L::kRows; ++bz) {
            // Braces evaluate left to right, which fixes the order of the three draws. Buildings
            // come out 10 to 16 m wide and 6 to 60 m high, so at least 24 - 16 = 8 m of street
            // stays between neighbours.
            const Vec3 half{float(next(5, 8)), float(next(6, 60)) * 0.5f, float(next(5, 8))};
            SceneObject* b = scene.createObject("Building");
            b->setStatic(true);
            // Raising the centre by half the height stands the building on the road surface.
            b->setPosition({L::blockCentre(bx, L::kSizeX), half.y, L::blockCentre(bz, L::kSizeZ)});
            b->addComponent<BoxCollider>()->size = half * 2.0f;
        }
    }
    // Street 19 is the middle one, at x = -480 + 24 * 20 = 0, and the car starts 20 m inside the
    // city's edge, at z = -580. Its 1 m high box hangs 0.1 m above the road.
    const Vec3 carStart{L::streetAfter(19, L::kSizeX), 0.6f, -L::kSizeZ / 2 + 20};
    SceneObject* car = scene.createObject("Car");
    car->setPosition(carStart);
    car->addComponent<BoxCollider>()->size = PositiveVec3(2, 1, 4.4f);
    auto* carBody = car->addComponent<Rigidbody>();
    carBody->mass = 800.0f;
    carBody->freezeRotation = true;
    const Vec3 walkerStart{L::streetAfter(9, L::kSizeX), 0.05f, L::streetAfter(9, L::kSizeZ)};
    SceneObject* walker = scene.createObject("Walker");
    walker->setPosition(walkerStart);
    auto* cc = walker->addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    // With a height of 1.8 the capsule spans 0.05 to 1.85 above the object's origin, so its foot
    // starts just clear of the ground.
    cc->center = {0, 0.95f, 0};
    world->flush();

    constexpr float kStep = 1.0f / 50.0f;
    float time = 0, fall = 0;
    StepStats stats;
    stats.reserve(600);
    for (auto _ : state) {
        const long a0 = gAllocations.load(std::memory_order_relaxed);
        const auto start = Clock::now();
        time += kStep;
        // Weaves down its street at 15 m/s, held to the middle.
        const Vec3 v = carBody->velocity();
        // The sideways offset from the street's middle is fed back into the velocity: 2 m off
        // takes 1 m/s towards the middle. The vertical speed is passed through unchanged so that
        // gravity still acts.
        const float drift = car->position().x - carStart.x;
        carBody->setVelocity({3.0f * std::sin(time * 1.3f) - 0.5f * drift, v.y, 15.0f});
        // A slow circle around a crossing, wide enough to run into the corners of four buildings.
        fall = cc->isGrounded() ? -1.0f : fall - 9.8f * kStep;
        // Walking at 4 m/s while the heading turns 0.4 rad/s traces a circle of radius 4 / 0.4 =
        // 10 m where nothing is in the way. The steady -1 m/s on the ground keeps pressing the
        // walker down, and in the air the fall speed builds up instead.
        cc->move(Vec3{std::cos(time * 0.4f), 0, std::sin(time * 0.4f)} * (4.0f * kStep) +
                 Vec3{0, fall * kStep, 0});
        world->step(kStep);
        world->dispatchEvents();
        stats.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        stats.allocs.push_back(gAllocations.load(std::memory_order_relaxed) - a0);
    }
    stats.report(state);
    // Straight-line distance from the start, a check that the bodies really moved: an unhindered
    // car covers about 15 m/s * 12 s = 180 m.
    state.counters["car_m"] = distance(car->position(), carStart);
    state.counters["walker_m"] = distance(walker->position(), walkerStart);
}
// 600 steps of 0.02 s make 12 s of game time. The count matches the room reserved in StepStats, so
// change both together.
BENCHMARK(BM_PhysicsCity)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nr::bench
