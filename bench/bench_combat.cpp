// The air combat mission "Vok17LEVEL":
//   BM_CombatCrowdFrame   the engine's frame without drawing (physics, behaviours, GUI recording) with 100
//                         enemies alive and 300 projectiles in flight; target 1.5 ms a frame
//   BM_CombatWreckBurst   50 enemies wrecked in one frame, then the debris flying and being cleared away;
//                         target: no frame above 4 ms
//   BM_CombatSoak10min    ten minutes of a fight with the waves coming, the plane circling and firing:
//                         resident memory after the first minute and at the end (target: within 10%),
//                         and the scene's objects and components then (destroyed ones are freed, so
//                         these stay flat too)
//   BM_CombatWindowFrame  a whole frame of that fight drawn in a hidden 1280 x 720 window on the
//                         software rasteriser with the automatic resolution share; target median 20 ms
// The plane cannot die here: its armour is topped up before every frame.

#include "combat/DamageManager123.h"
#include "combat/GameManager.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/MissileMover.h"
#include "platform/kits/WeaponController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Weak.h"
#include "platform/services/Console.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kScene = "Vok17LEVEL";
constexpr double kFrame = 1.0 / 60.0;
constexpr int kEnemies = 100;
constexpr int kProjectiles = 300;
constexpr int kWrecks = 50;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Resident memory of this process now, in MB (0 when /proc is not there).
double rssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The mission loaded and its first frames run, with the plane over the middle of the city.
class Fight {
  public:
    bool open(std::string& error) {
        nr::console().setEcho(false);
        nr::Registry::get().resetSharedFields();
        nr::EngineOptions options;
        options.contentDir = NR_SOURCE_CONTENT_DIR;
        engine_ = std::make_unique<nr::Engine>(options);
        if (!engine_->scenes().loadSceneNow(kScene)) {
            error = "the combat scene did not load (see the console record)";
            return false;
        }
        engine_->frame(kFrame);
        plane_ = scene().find("Player Plane");
        armor_ = plane_ ? plane_->getComponent<nr::DamageManager123>() : nullptr;
        if (!armor_) {
            error = "the combat scene has no player plane with a damage receiver";
            return false;
        }
        plane_->setPosition({0, 80, -60});
        return true;
    }

    nr::Engine& engine() { return *engine_; }
    nr::Scene& scene() { return engine_->scene(); }
    nr::SceneObject* plane() { return plane_; }

    /// The pilot: thrust, a steady left turn that circles the middle of the city, the trigger held and the
    /// gun switched every five seconds.
    void fly(double t) {
        nr::Input& in = engine_->input();
        in.hold("Forward", 1);
        in.hold("Horizontal", -0.35f);
        in.hold("Fire1", 1);
        const bool switchNow = std::fmod(t, 5.0) < kFrame;
        if (switchNow)
            in.hold("Fire2", 1);
        else
            in.release("Fire2");
        armor_->HP = 3000;
    }

    /// Live, active objects carrying a damage receiver, the plane left out (a walk over the scene).
    std::vector<nr::DamageManager123*> enemies() {
        std::vector<nr::DamageManager123*> out;
        for (nr::DamageManager123* r : scene().findObjectsOfType<nr::DamageManager123>())
            if (r->object() != plane_ && r->isAlive()) out.push_back(r);
        return out;
    }

    /// Copies of the scene's own enemies, spread over the middle of the city, until `count` are alive.
    /// The walk over the scene happens once; the copies are followed from then on.
    void fillEnemies(int count) {
        if (!counted_) {
            const std::vector<nr::DamageManager123*> found = enemies();
            enemies_.assign(found.begin(), found.end());
            counted_ = true;
        }
        std::erase_if(enemies_, [](nr::DamageManager123* r) {
            return !r || r->destroyed() || !r->object()->activeInHierarchy() || !r->isAlive();
        });
        std::vector<nr::SceneObject*> models;
        for (const char* path : {"Ground Enemies/Tank 1", "Air Enemies/Drone 1", "Air Enemies/Drone 2"})
            if (nr::SceneObject* o = findPath(path)) models.push_back(o);
        for (int i = int(enemies_.size()); i < count && !models.empty(); ++i) {
            nr::SceneObject* model = models[size_t(i) % models.size()];
            const bool ground = i % models.size() == 0;
            const nr::Vec3 at{float(engine_->randomRange(-180, 180)), ground ? 0.0f : 45.0f + float(i % 30),
                              float(engine_->randomRange(-180, 180))};
            nr::SceneObject* copy = scene().instantiate(model, model->parent(), &at);
            if (auto* r = copy->getComponent<nr::DamageManager123>()) enemies_.push_back(r);
        }
    }

    /// Player shells and rockets and enemy missiles in the sky above the roofs, flying every way, until
    /// `count` of those made here are in flight (the enemies' and the plane's own shots come on top).
    void fillProjectiles(int count) {
        std::erase_if(shots_, [](nr::MissileMover* m) { return !m || m->destroyed() || m->ended; });
        const char* kinds[] = {"Player Shell", "Enemy Missile", "Player Rocket", "Enemy Shell"};
        for (int i = int(shots_.size()); i < count; ++i) {
            nr::SceneObject* t = scene().findTemplate(kinds[i % 4]);
            if (!t) continue;
            const nr::Vec3 at{engine_->randomRange(-200.0f, 200.0f), engine_->randomRange(95.0f, 140.0f),
                              engine_->randomRange(-200.0f, 200.0f)};
            const nr::Quat turn =
                nr::Quat::euler(engine_->randomRange(-20.0f, 20.0f), engine_->randomRange(0.0f, 360.0f), 0);
            nr::SceneObject* copy = scene().instantiate(t, nullptr, &at, &turn);
            if (auto* m = copy->getComponent<nr::MissileMover>()) {
                m->speed = 80;
                m->lifeTime = 6;
                shots_.push_back(m);
            }
        }
    }
    int shotsInFlight() const { return int(shots_.size()); }
    int enemiesAlive() const { return int(enemies_.size()); }

    nr::SceneObject* findPath(const std::string& path) {
        const size_t slash = path.find('/');
        nr::SceneObject* root = scene().find(path.substr(0, slash));
        return root ? root->findChild(path.substr(slash + 1)) : nullptr;
    }

  private:
    std::unique_ptr<nr::Engine> engine_;
    // Followed over many frames, while the engine frees what is destroyed: Weak, so they turn null.
    std::vector<nr::Weak<nr::DamageManager123>> enemies_;
    std::vector<nr::Weak<nr::MissileMover>> shots_;
    bool counted_ = false;
    nr::SceneObject* plane_ = nullptr;
    nr::DamageManager123* armor_ = nullptr;
};

void BM_CombatCrowdFrame(benchmark::State& state) {
    Fight f;
    std::string error;
    if (!f.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    f.fillEnemies(kEnemies);
    f.fillProjectiles(kProjectiles);
    for (int i = 0; i < 30; ++i) f.engine().frame(kFrame);
    std::vector<double> ms;
    double t = 0, enemies = 0, projectiles = 0;
    for (auto _ : state) {
        t += kFrame;
        f.fly(t);
        f.fillEnemies(kEnemies);
        f.fillProjectiles(kProjectiles);
        auto t0 = Clock::now();
        f.engine().frame(kFrame);
        const double frameMs = msSince(t0);
        state.SetIterationTime(frameMs / 1000);
        ms.push_back(frameMs);
    }
    enemies = f.enemiesAlive();
    projectiles = f.shotsInFlight();
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["enemies"] = enemies;
    state.counters["projectiles"] = projectiles;
    state.counters["target_ms"] = 1.5;
}
BENCHMARK(BM_CombatCrowdFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// Kills the given receivers in its own update step, so the wrecks are made inside the timed frame.
struct Executioner : nr::Behaviour {
    std::vector<nr::DamageManager123*> victims;
    double ms = 0;
    void update() override {
        auto t0 = Clock::now();
        for (nr::DamageManager123* v : victims)
            if (!v->destroyed()) v->applyDamage(100000, nullptr);
        if (!victims.empty()) ms = msSince(t0);
        victims.clear();
    }
};

void BM_CombatWreckBurst(benchmark::State& state) {
    double worst = 0, burst = 0, pieces = 0;
    for (auto _ : state) {
        Fight f;
        std::string error;
        if (!f.open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        f.fillEnemies(kWrecks + 10);
        for (int i = 0; i < 10; ++i) f.engine().frame(kFrame);
        auto* exec = f.scene().createObject("Executioner")->addComponent<Executioner>();
        f.engine().frame(kFrame);
        std::vector<nr::DamageManager123*> all = f.enemies();
        exec->victims.assign(all.begin(), all.begin() + std::min<size_t>(kWrecks, all.size()));
        // What the burst makes: the objects newer than every one before it (the dead ones are freed
        // meanwhile).
        uint64_t newest = 0;
        for (const auto& o : f.scene().allObjects()) newest = std::max(newest, o->sequence());
        auto madeSince = [&f](uint64_t mark) {
            return double(std::count_if(f.scene().allObjects().begin(), f.scene().allObjects().end(),
                                        [mark](const auto& o) { return o->sequence() > mark; }));
        };
        // The burst, then the debris until it is all cleared (3 s) and a little more.
        auto start = Clock::now();
        for (int i = 0; i < 200; ++i) {
            auto t0 = Clock::now();
            f.engine().frame(kFrame);
            const double ms = msSince(t0);
            if (i == 0) burst = ms;
            if (i == 0) state.counters["wreck_ms"] = exec->ms;
            if (i == 1) pieces = madeSince(newest);
            worst = std::max(worst, ms);
        }
        state.SetIterationTime(msSince(start) / 1000);
    }
    state.counters["burst_frame_ms"] = burst;
    state.counters["worst_frame_ms"] = worst;
    state.counters["objects_made"] = pieces;
    state.counters["target_ms"] = 4;
}
BENCHMARK(BM_CombatWreckBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CombatSoak10min(benchmark::State& state) {
    constexpr double kGameSeconds = 600;
    double wallS = 0, rss60 = 0, rssEnd = 0, rssMax = 0, kills = 0;
    double objects60 = 0, objectsEnd = 0, objectsMax = 0, components60 = 0, componentsEnd = 0,
           componentsMax = 0;
    for (auto _ : state) {
        Fight f;
        std::string error;
        if (!f.open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const int frames = int(std::lround(kGameSeconds / kFrame));
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) {
            const double t = double(i) * kFrame;
            f.fly(t);
            // Back over the middle every half minute, so the fight stays where the enemies are.
            if (i % 1800 == 0) f.plane()->setPosition({0, 80, -60});
            f.engine().frame(kFrame);
            const double objects = double(f.scene().allObjects().size());
            const double components = double(f.scene().componentCount());
            if (i == int(60 / kFrame)) {
                rss60 = rssMb();
                objects60 = objects;
                components60 = components;
            }
            if (i % 600 == 0) rssMax = std::max(rssMax, rssMb());
            if (i >= int(60 / kFrame)) {
                objectsMax = std::max(objectsMax, objects);
                componentsMax = std::max(componentsMax, components);
            }
        }
        wallS = msSince(t0) / 1000;
        state.SetIterationTime(wallS);
        rssEnd = rssMb();
        rssMax = std::max(rssMax, rssEnd);
        objectsEnd = double(f.scene().allObjects().size());
        componentsEnd = double(f.scene().componentCount());
        if (nr::SceneObject* g = f.scene().find("Game"))
            if (auto* gm = g->getComponent<nr::GameManager>()) kills = gm->Killed;
    }
    state.counters["realtime_x"] = wallS > 0 ? kGameSeconds / wallS : 0;
    state.counters["rss_60s_mb"] = rss60;
    state.counters["rss_end_mb"] = rssEnd;
    state.counters["rss_max_mb"] = rssMax;
    state.counters["growth_pct"] = rss60 > 0 ? (rssMax - rss60) / rss60 * 100 : 0;
    state.counters["kills"] = kills;
    state.counters["objects_60s"] = objects60;
    state.counters["objects_max"] = objectsMax;
    state.counters["objects_end"] = objectsEnd;
    state.counters["components_60s"] = components60;
    state.counters["components_max"] = componentsMax;
    state.counters["components_end"] = componentsEnd;
    state.counters["target_pct"] = 10;
}
BENCHMARK(BM_CombatSoak10min)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// --- in a window ------------------------------------------------------------------------------------

constexpr int kWidth = 1280, kHeight = 720;

void BM_CombatWindowFrame(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display for the window (run under xvfb-run)");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window =
        SDL_CreateWindow("bench_combat", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no OpenGL 3.3 context");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_GL_SetSwapInterval(0);
    {
        Fight f;
        nr::Renderer renderer;
        std::string error;
        if (!f.open(error) || !renderer.init(error)) {
            state.SkipWithError(error.c_str());
        } else {
            renderer.setResolutionScale(0);
            f.engine().drawHook = [&] { renderer.drawFrame(f.engine(), kWidth, kHeight); };
            double t = 0;
            // Into the fight, and the shaders compiled, before the clock runs.
            for (int i = 0; i < 240; ++i) {
                f.fly(t += kFrame);
                f.engine().frame(kFrame);
            }
            std::vector<double> ms;
            for (auto _ : state) {
                f.fly(t += kFrame);
                auto t0 = Clock::now();
                f.engine().frame(kFrame);
                SDL_GL_SwapWindow(window);
                glFinish();
                const double frameMs = msSince(t0);
                state.SetIterationTime(frameMs / 1000);
                ms.push_back(frameMs);
            }
            f.engine().drawHook = nullptr;
            state.counters["p50_ms"] = percentile(ms, 0.5);
            state.counters["p99_ms"] = percentile(ms, 0.99);
            state.counters["scale"] = renderer.resolutionScale();
            state.counters["draw_calls"] = renderer.stats().drawCalls;
            state.counters["target_ms"] = 20;
        }
        renderer.shutdown();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_CombatWindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

NR_REGISTER(Executioner, c) {
    (void)c;
}

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
