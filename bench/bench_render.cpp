// Rendering the mission city at night on the software rasteriser (llvmpipe, 2 threads, 1280 x 720)
// with the ambulance driving down an avenue:
//   BM_RenderCity         the renderer's frame (drawFrame, finished on the GPU), at a share of the size
//   BM_RenderCityMinimal  a minimal loop drawing the same static city with the same shaders and lights,
//                         whole, every frame
//   BM_GameFrame          a whole frame: the engine's step, the renderer's frame and the swap, at the
//                         window's automatic share
// Counters give the median and 99th percentile frame, the draw calls and triangles; after the timed
// frames a few more are counted for the overdraw (opaque fragments per pixel) and the city's triangles
// after occlusion (city_tris) and without it (city_tris_unoccluded). Runs in a hidden SDL window (under
// Xvfb on a machine without a display).
//
// bench_render --shots DIR [--scene FILE] [--share S] saves pictures of the drive, the city from above and
// the splash instead, for looking at the result; bench_render --export-peer FILE writes the scene for the
// peer engine's city project (bench/peer_city): the static city's opaque instances by block, the ambulance's
// parts, the lights, the moon, the fog and the drive.

#include "platform/Engine.h"
#include "platform/look/Camera.h"
#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/look/RenderSettings.h"
#include "platform/render/FrameUniforms.h"
#include "platform/render/InstanceBatcher.h"
#include "platform/render/InstanceBuilder.h"
#include "platform/render/LightingPass.h"
#include "platform/render/PatternTextures.h"
#include "platform/render/PrimitiveBuffers.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderMath.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCache.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/StaticGeometryPass.h"
#include "platform/render/WorldPrograms.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"
#include "platform/ui/Gui.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <nlohmann/json.hpp>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The pause screen of the combat mode, drawn with the immediate-mode GUI, for the GUI picture.
struct ShotGui : nr::Behaviour {
    void onGUI() override {
        nr::Gui& g = nr::Engine::current().gui();
        const float sw = float(g.screenWidth()), sh = float(g.screenHeight());
        g.setFontSize(30);
        g.label({20, 20, 200, 50}, "Kills 3");
        g.label({20, 60, 200, 50}, "Score 750");
        g.setAlignment(nr::TextAnchor::UpperRight);
        g.label({sw - 220, 20, 200, 50}, "ARMOR 80");
        g.setFontSize(0);
        g.box({sw / 2 - 220, sh / 2 - 190, 440, 380}, "");
        g.texture({sw / 2 - 64, sh / 2 - 170, 128, 128}, "logo");
        g.setAlignment(nr::TextAnchor::MiddleCenter);
        g.setFontSize(40);
        g.label({0, sh / 2 + 10 - 30, sw, 30}, "Pause");
        g.setFontSize(24);
        g.button({sw / 2 - 150, sh / 2 + 50, 300, 40}, "Resume");
        g.button({sw / 2 - 150, sh / 2 + 100, 300, 40}, "Main menu");
    }
};
constexpr double kDt = 1.0 / 60.0;

std::string gScene = NR_BENCH_SOURCE_DIR "/tests/scenes/render/night_drive.json";
float gShotShare = 1;  // --share: the pictures' resolution share

// A hidden window with a GL 3.3 core context, made current.
class GlWindow {
  public:
    bool open(std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ =
            SDL_CreateWindow("bench_render", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = SDL_GetError();
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    void swap() { SDL_GL_SwapWindow(window_); }
    ~GlWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The engine with a scene file loaded and the renderer ready; drives the ambulance up its avenue with
// the camera following.
class Drive {
  public:
    bool open(const std::string& sceneFile, std::string& error) {
        if (!window_.open(error)) return false;
        nr::EngineOptions o;
        o.contentDir = NR_SOURCE_CONTENT_DIR;
        engine_ = std::make_unique<nr::Engine>(o);
        engine_->scenes().loadBuildList(o.contentDir);
        nr::SceneLoadOptions lo;
        lo.contentDir = o.contentDir;
        lo.sceneName = "RenderDrive";
        nr::SceneLoad l = nr::SceneFile::load(*engine_, sceneFile, lo);
        if (!l) {
            error = l.error;
            return false;
        }
        engine_->replaceActiveScene(std::move(l.scene));
        auto t0 = std::chrono::steady_clock::now();
        if (!renderer_.init(error)) return false;
        initMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        car_ = engine_->scene().find("CAR");
        cameraObject_ = engine_->scene().find("Main Camera");
        // The mission shows the garage's chosen ambulance; here the first.
        if (car_)
            if (nr::SceneObject* model = car_->findChild("Body/Ambulance 0")) model->setActive(true);
        return true;
    }
    /// Places the ambulance `t` seconds into its drive and the camera behind it, then runs a frame.
    void step(double t) {
        if (car_) {
            // North up Avenue 5 at 14 m/s, from the south edge to the river and round again.
            float z = -250 + float(std::fmod(t * 14.0, 220.0));
            car_->setPositionAndRotation({3.4f, 0.8f, z}, nr::Quat::identity());
            if (cameraObject_) {
                cameraObject_->setPosition({3.4f, 4.2f, z - 11});
                cameraObject_->lookAt({3.4f, 1.2f, z + 8});
            }
        }
        engine_->frame(kDt);
    }
    nr::Engine& engine() { return *engine_; }
    nr::Renderer& renderer() { return renderer_; }
    GlWindow& window() { return window_; }
    nr::SceneObject* camera() { return cameraObject_; }
    double initMs() const { return initMs_; }

    ~Drive() {
        renderer_.shutdown();
        engine_.reset();
    }

  private:
    GlWindow window_;
    std::unique_ptr<nr::Engine> engine_;
    nr::Renderer renderer_{NR_SOURCE_CONTENT_DIR};
    nr::SceneObject* car_ = nullptr;
    nr::SceneObject* cameraObject_ = nullptr;
    double initMs_ = 0;
};

// The minimal loop the renderer is measured against: the static city of the scene with the same
// shaders and lights, drawn whole every frame (no culling, occlusion, shadow pass, sky, moving objects,
// effects or overlay).
class MinimalLoop {
  public:
    bool init(nr::Engine& engine, std::string& error) {
        if (!programs_.build(error) || !shadows_.init(error)) return false;
        frame_.init();
        meshes_.init();
        patterns_.init();
        lighting_.init();
        cache_.sync(engine.scene(), 1);
        std::vector<nr::render::InstanceRecord> records;
        for (nr::render::RendererEntry& e : cache_.statics)
            if (!e.renderer->destroyed() && e.renderer->drawn())
                nr::render::InstanceBuilder::append(*e.renderer, cache_.modelOf(e), records);
        std::erase_if(records, [](const nr::render::InstanceRecord& r) { return r.transparent; });
        patterns_.ensureFor(records);
        city_.build(records, meshes_, patterns_);
        return true;
    }
    void draw(const nr::Camera& cam, float time, int w, int h) {
        using namespace nr::render;
        lighting_.gatherEnvironment(cache_, none_);
        const View v = View::ofCamera(cam, w, h, lighting_.environment());
        lighting_.gatherLights(cache_, none_, city_.version(), v.pos);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        const nr::Color fog = lighting_.environment().fogColor;
        glClearColor(fog.r, fog.g, fog.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LightMaps maps;
        lighting_.poolPlacement(maps.pool);
        frame_.upload(v, lighting_.environment(), maps, time);
        glActiveTexture(GL_TEXTURE0 + WorldPrograms::kPatternUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, patterns_.texture());
        glActiveTexture(GL_TEXTURE0 + WorldPrograms::kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadows_.noShadow());
        glActiveTexture(GL_TEXTURE0 + WorldPrograms::kPoolUnit);
        glBindTexture(GL_TEXTURE_2D, lighting_.poolTexture());
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        stats_ = nr::RenderStats{};
        city_.drawAll(programs_, true, stats_);
        glBindVertexArray(0);
    }
    const nr::RenderStats& stats() const { return stats_; }
    ~MinimalLoop() {
        city_.release();
        programs_.release();
        shadows_.release();
        frame_.release();
        meshes_.release();
        patterns_.release();
        lighting_.release();
    }

  private:
    nr::render::WorldPrograms programs_;
    nr::render::FrameUniforms frame_;
    nr::render::PrimitiveBuffers meshes_;
    nr::render::PatternTextures patterns_;
    nr::render::LightingPass lighting_;
    nr::render::ShadowPass shadows_;
    nr::render::SceneCache cache_, none_;
    nr::render::StaticGeometryPass city_;
    nr::RenderStats stats_;
};

Drive* gDrive = nullptr;

Drive& drive() {
    if (!gDrive) {
        gDrive = new Drive;
        std::string error;
        if (!gDrive->open(gScene, error)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            std::exit(1);
        }
        // Shader variants are compiled at their first use: get that out of the way.
        for (int i = 0; i < 10; ++i) {
            gDrive->step(double(i) * kDt);
            gDrive->renderer().drawFrame(gDrive->engine(), kWidth, kHeight);
            glFinish();
        }
    }
    return *gDrive;
}

// CPU time of the whole process (the rasteriser's threads included): steadier than the wall clock on a
// busy machine, and what the frame costs in work.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

template <class Fn>
void runFrames(benchmark::State& state, Fn&& frame) {
    Drive& d = drive();
    std::vector<double> ms;
    double t = 0, cpu = 0;
    double stages[nr::RenderStats::kStages] = {};
    for (auto _ : state) {
        t += kDt;
        d.step(t);
        auto t0 = std::chrono::steady_clock::now();
        double c0 = processSeconds();
        frame(d);
        glFinish();
        cpu += processSeconds() - c0;
        for (int i = 0; i < nr::RenderStats::kStages; ++i) stages[i] += d.renderer().stats().stageMs[i];
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["cpu_ms"] = cpu * 1000 / double(std::max<size_t>(ms.size(), 1));
    nr::RenderStats st = d.renderer().stats();
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["draws"] = st.drawCalls;
    state.counters["tris"] = st.triangles;
    if (std::getenv("NR_RENDER_PROFILE")) {
        static const char* const kNames[nr::RenderStats::kStages] = {
            "prep", "shadow", "map", "opaque", "dynamic", "sky", "transparent", "glows", "overlay"};
        for (int i = 0; i < nr::RenderStats::kStages; ++i)
            state.counters[kNames[i]] = stages[i] / double(std::max<size_t>(ms.size(), 1));
    }
}

// A few frames more with the renderer counting: the overdraw and what occlusion saves, averaged.
void countFrames(benchmark::State& state) {
    Drive& d = drive();
    d.renderer().setCounting(true);
    double overdraw = 0, tris = 0, unoccluded = 0;
    const int n = 30;
    for (int i = 0; i < n; ++i) {
        d.step(double(i) * 0.1);
        d.renderer().drawFrame(d.engine(), kWidth, kHeight);
        glFinish();
        nr::RenderStats st = d.renderer().stats();
        overdraw += st.overdraw, tris += st.cityTriangles, unoccluded += st.cityTrianglesUnoccluded;
    }
    d.renderer().setCounting(false);
    state.counters["overdraw"] = overdraw / n;
    state.counters["city_tris"] = tris / n;
    state.counters["city_tris_unoccluded"] = unoccluded / n;
}

// The argument is the resolution scale of the 3D views in percent; 0 lets the renderer choose.
void BM_RenderCity(benchmark::State& state) {
    drive().renderer().setResolutionScale(float(state.range(0)) / 100);
    if (state.range(0) == 0) {
        // The automatic share settles within a couple of seconds in play: measure it settled.
        for (int i = 0; i < 150; ++i) {
            drive().step(double(i) * kDt);
            drive().renderer().drawFrame(drive().engine(), kWidth, kHeight);
            glFinish();
        }
    }
    runFrames(state, [](Drive& d) { d.renderer().drawFrame(d.engine(), kWidth, kHeight); });
    state.counters["scale"] = drive().renderer().resolutionScale();
    if (state.range(0) == 100) {
        state.counters["target_p50_ms"] = 22;
        countFrames(state);
    }
    drive().renderer().setResolutionScale(1);
}
BENCHMARK(BM_RenderCity)
    ->Arg(100)
    ->Arg(85)
    ->Arg(75)
    ->Arg(50)
    ->Arg(25)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void BM_RenderCityMinimal(benchmark::State& state) {
    static MinimalLoop* loop = nullptr;
    if (!loop) {
        loop = new MinimalLoop;
        std::string error;
        if (!loop->init(drive().engine(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const int w = kWidth * int(state.range(0)) / 100, h = kHeight * int(state.range(0)) / 100;
    runFrames(state, [w, h](Drive& d) {
        if (const nr::Camera* cam = d.camera() ? d.camera()->getComponent<nr::Camera>() : nullptr)
            loop->draw(*cam, float(d.engine().time().unscaledTime()), w, h);
    });
    state.counters["draws"] = loop->stats().drawCalls;
    state.counters["tris"] = loop->stats().triangles;
}
BENCHMARK(BM_RenderCityMinimal)
    ->Arg(100)
    ->Arg(75)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// What the rasteriser costs for nothing: a clear of the window, and a clear with a finish per stage.
void BM_ClearOnly(benchmark::State& state) {
    drive();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < int(state.range(0)); ++i) {
            glClearColor(0.1f, 0.1f, 0.2f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glFinish();
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
}
BENCHMARK(BM_ClearOnly)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// A whole frame as the game runs it, the frame drawn last shown just before the next is drawn, so that
// it is drawn while the engine steps. The argument is the share in percent; 0, the automatic one the
// window uses, is the figure.
void BM_GameFrame(benchmark::State& state) {
    Drive& d = drive();
    d.renderer().setResolutionScale(float(state.range(0)) / 100);
    bool unshown = false;
    d.engine().drawHook = [&d, &unshown] {
        if (unshown) d.window().swap();
        d.renderer().drawFrame(d.engine(), kWidth, kHeight);
        glFlush();
        unshown = true;
    };
    std::vector<double> ms;
    double t = 0;
    float lowest = 1;
    for (auto _ : state) {
        t += kDt;
        auto t0 = std::chrono::steady_clock::now();
        d.step(t);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        lowest = std::min(lowest, d.renderer().resolutionScale());
    }
    if (unshown) d.window().swap();
    glFinish();
    d.engine().drawHook = nullptr;
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["scale"] = d.renderer().resolutionScale();
    // The share must not drop below 0.75; targets bound from above, so its drop below 1 is bounded.
    state.counters["scale_drop"] = 1 - lowest;
    state.counters["target_scale_drop"] = 0.25;
    state.counters["target_p50_ms"] = 16.7;
    state.counters["target_p99_ms"] = 25;
    d.renderer().setResolutionScale(1);
}
BENCHMARK(BM_GameFrame)
    ->Arg(0)
    ->Arg(100)
    ->Arg(85)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// --- pictures ---------------------------------------------------------------------------------------

bool save(nr::Renderer& r, const std::string& file) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = r.readPixels(w, h);
    if (px.empty() || !stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4)) {
        std::fprintf(stderr, "bench_render: cannot write %s\n", file.c_str());
        return false;
    }
    nr::RenderStats s = r.stats();
    std::printf("%s: %d draws, %d triangles, %d instances, %d lights, %.2f ms\n", file.c_str(), s.drawCalls,
                s.triangles, s.instances, s.lights, s.ms);
    return true;
}

int shots(const std::string& dir) {
    std::filesystem::create_directories(dir);
    Drive d;
    std::string error;
    if (!d.open(gScene, error)) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    nr::Renderer& r = d.renderer();
    r.setResolutionScale(gShotShare);
    std::printf("renderer init: %.1f ms\n", d.initMs());
    const double times[] = {0.5, 4.0, 9.0};
    int n = 0;
    for (double t : times) {
        for (int i = 0; i < 20; ++i) d.step(t + i * kDt);
        r.drawFrame(d.engine(), kWidth, kHeight);
        save(r, dir + "/drive_" + std::to_string(n++) + ".png");
    }
    // The city from high over the river, looking south-east towards the hospital.
    if (nr::SceneObject* cam = d.camera()) {
        d.engine().frame(kDt);
        cam->setPosition({-40, 70, 60});
        cam->setEulerAngles({28, 140, 0});
        r.drawFrame(d.engine(), kWidth, kHeight);
        save(r, dir + "/overview.png");
        cam->setPosition({30, 1.7f, -120});
        cam->setEulerAngles({-2, 20, 0});
        r.drawFrame(d.engine(), kWidth, kHeight);
        save(r, dir + "/street.png");
    }
    // The immediate-mode GUI over the city.
    nr::SceneObject* gui = d.engine().scene().createObject("Shot GUI");
    gui->addComponent<ShotGui>();
    d.engine().frame(kDt);
    r.drawFrame(d.engine(), kWidth, kHeight);
    save(r, dir + "/gui.png");
    nr::Component::destroy(gui);

    // The splash, as the game opens.
    if (d.engine().scenes().loadSceneNow("Splash")) {
        for (int i = 0; i < 10; ++i) d.engine().frame(kDt);
        r.drawFrame(d.engine(), kWidth, kHeight);
        save(r, dir + "/splash.png");
    }
    return 0;
}

// --- the peer's city --------------------------------------------------------------------------------

// The drive of Drive::step, for the peer to follow: north up Avenue 5 at 14 m/s from z = -250 for
// 220 m, the camera 11 m behind and 4.2 m up, looking 8 m ahead of the car at 1.2 m.
nlohmann::json rowsOf(const nr::render::InstanceData& d) {
    nlohmann::json r = nlohmann::json::array();
    for (const float* row : {d.row0, d.row1, d.row2})
        for (int c = 0; c < 4; ++c) r.push_back(row[c]);
    return r;
}

nlohmann::json rgb(const float* c) {
    return nlohmann::json::array({c[0], c[1], c[2]});
}

int exportPeer(const std::string& file) {
    nr::EngineOptions o;
    o.contentDir = NR_SOURCE_CONTENT_DIR;
    nr::Engine engine(o);
    engine.scenes().loadBuildList(o.contentDir);
    nr::SceneLoadOptions lo;
    lo.contentDir = o.contentDir;
    lo.sceneName = "RenderDrive";
    nr::SceneLoad l = nr::SceneFile::load(engine, gScene, lo);
    if (!l) {
        std::fprintf(stderr, "bench_render: %s\n", l.error.c_str());
        return 1;
    }
    engine.replaceActiveScene(std::move(l.scene));
    nr::SceneObject* car = engine.scene().find("CAR");
    if (car)
        if (nr::SceneObject* model = car->findChild("Body/Ambulance 0")) model->setActive(true);
    engine.frame(kDt);
    nr::render::SceneCache cache;
    cache.sync(engine.scene(), 1);

    using nr::render::InstanceRecord;
    std::vector<InstanceRecord> statics, moving;
    for (nr::render::RendererEntry& e : cache.statics)
        if (!e.renderer->destroyed() && e.renderer->drawn())
            nr::render::InstanceBuilder::append(*e.renderer, cache.modelOf(e), statics);
    for (nr::render::RendererEntry& e : cache.dynamics)
        if (!e.renderer->destroyed() && e.renderer->drawn() && car &&
            (e.renderer->object() == car || e.renderer->object()->isChildOf(car)))
            nr::render::InstanceBuilder::append(*e.renderer, cache.modelOf(e), moving);
    std::erase_if(statics, [](const InstanceRecord& r) { return r.transparent; });
    std::erase_if(moving, [](const InstanceRecord& r) { return r.transparent; });

    nlohmann::json out;
    out["about"] = "the render benchmark's city for the peer engine: bench_render --export-peer";
    const nr::RenderSettings* rs = cache.settings;
    if (rs) {
        out["ambient"] = {rs->ambientColor.r * rs->ambientIntensity,
                          rs->ambientColor.g * rs->ambientIntensity,
                          rs->ambientColor.b * rs->ambientIntensity};
        out["fog"] = {{"color", {rs->fogColor.r, rs->fogColor.g, rs->fogColor.b}},
                      {"density", rs->fogDensity}};
    }
    out["drive"] = {{"x", 3.4},      {"y", 0.8},  {"z0", -250}, {"speed", 14},
                    {"length", 220}, {"fov", 60}, {"far", 900}};
    static const char* const kPrims[] = {"box", "sphere", "cylinder", "capsule", "plane", "quad"};
    nlohmann::json blocks = nlohmann::json::array();
    size_t count = 0;
    for (const nr::render::InstanceBatch& b : nr::render::InstanceBatcher::group(statics)) {
        nlohmann::json inst = nlohmann::json::array();
        for (const nr::render::InstanceData& d : b.instances) {
            // A facade's emission lights its lit windows only: the peer, drawing it plain, gets the
            // average over the face (the lit share of windows, glass a third of the face, dimmed tones).
            float e[3] = {d.emission[0], d.emission[1], d.emission[2]};
            if (b.kind == nr::render::ShaderKind::Windows)
                for (float& c : e) c *= d.params2[0] * 0.33f * 0.5f;
            inst.push_back({{"m", rowsOf(d)}, {"c", rgb(d.color)}, {"e", rgb(e)}});
        }
        count += b.instances.size();
        blocks.push_back({{"primitive", kPrims[int(b.primitive)]}, {"instances", inst}});
    }
    out["blocks"] = blocks;
    // The ambulance's parts relative to it, so the peer moves them with one node.
    nlohmann::json parts = nlohmann::json::array();
    if (car) {
        const nr::Mat4 toCarParts = nr::render::inverse(car->worldMatrix());
        for (const InstanceRecord& r : moving) {
            nr::Mat4 w;
            for (int c = 0; c < 4; ++c)
                w.m[c * 4] = r.data.row0[c], w.m[c * 4 + 1] = r.data.row1[c], w.m[c * 4 + 2] = r.data.row2[c];
            w.m[3] = w.m[7] = w.m[11] = 0, w.m[15] = 1;
            const nr::Mat4 local = toCarParts * w;
            nlohmann::json m = nlohmann::json::array();
            for (int row = 0; row < 3; ++row)
                for (int c = 0; c < 4; ++c) m.push_back(local.m[c * 4 + row]);
            parts.push_back({{"primitive", kPrims[int(r.primitive)]},
                             {"m", m},
                             {"c", rgb(r.data.color)},
                             {"e", rgb(r.data.emission)}});
        }
    }
    out["car"] = parts;
    // Lights on the ambulance go with it: given relative to it, like its parts.
    nlohmann::json lights = nlohmann::json::array();
    const nr::Mat4 toCar = car ? nr::render::inverse(car->worldMatrix()) : nr::Mat4{};
    for (const nr::Light* lt : cache.lights) {
        if (lt->destroyed() || !lt->running() || lt->intensity <= 0) continue;
        const bool onCar = car && lt->object()->isChildOf(car);
        nr::Vec3 p = lt->object()->position(), dir = lt->direction();
        if (onCar) {
            const nr::Vec3 q = toCar.transformPoint(p);
            dir = (toCar.transformPoint(p + dir) - q).normalized(), p = q;
        }
        nlohmann::json j = {{"position", {p.x, p.y, p.z}},
                            {"direction", {dir.x, dir.y, dir.z}},
                            {"color", {lt->color.r, lt->color.g, lt->color.b}},
                            {"energy", lt->intensity},
                            {"range", lt->range},
                            {"onCar", onCar}};
        j["type"] = lt->type == nr::LightType::Directional ? "directional"
                    : lt->type == nr::LightType::Spot      ? "spot"
                                                           : "omni";
        if (lt->type == nr::LightType::Spot) j["angle"] = lt->spotAngle;
        j["shadows"] = lt->shadows != nr::LightShadows::None;
        lights.push_back(j);
    }
    out["lights"] = lights;
    std::ofstream f(file);
    f << out.dump();
    if (!f) {
        std::fprintf(stderr, "bench_render: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("%s: %zu city instances in %zu blocks, %zu car parts, %zu lights\n", file.c_str(), count,
                blocks.size(), parts.size(), lights.size());
    return 0;
}

}  // namespace

NR_REGISTER(ShotGui, c) {
    (void)c;
}

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "2", 0);
    std::string shotDir, peerFile;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--shots" && i + 1 < argc)
            shotDir = argv[++i];
        else if (a == "--scene" && i + 1 < argc)
            gScene = argv[++i];
        else if (a == "--share" && i + 1 < argc)
            gShotShare = float(std::atof(argv[++i]));
        else if (a == "--export-peer" && i + 1 < argc)
            peerFile = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (!shotDir.empty()) return shots(shotDir);
    if (!peerFile.empty()) return exportPeer(peerFile);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gDrive;
    return 0;
}
