#include "platform/render/Renderer.h"

// One frame, in this order and nowhere else:
//   1. scene      the caches of the active and the persistent scene catch up; the static city is
//                 spelled out again when the set of its drawn renderers changed
//   2. lighting   render settings and the sun; the lamps baked into the light map when the set that
//                 shines changed, moving lights added; the halos round lights gathered
//   3. moving     moving renderers become instances (opaque by kind, effect targets, glows); particles
//   4. shadows    the shadow map round the main view: the static part kept, moving casters over it
//   5. mini-map   the picture of the city from above, drawn again only when the city or its lamps changed
//   6. views      each camera by depth, into the scaled target: the city culled and occluded for it,
//                 moving opaques, the city front to back (what stands, then the ground), the sky, glows
//                 far to near, halos and particles
//   7. present    the views stretched over the window when they drew smaller
//   8. overlay    the mini-map's window, canvases by sorting order, the GUI unless another painter draws it

#include "platform/Engine.h"
#include "platform/look/Camera.h"
#include "platform/look/MeshRenderer.h"
#include "platform/look/MiniMapView.h"
#include "platform/render/BackBuffer.h"
#include "platform/render/FrameUniforms.h"
#include "platform/render/InstanceBuilder.h"
#include "platform/render/LightingPass.h"
#include "platform/render/MiniMapPass.h"
#include "platform/render/MovingPass.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/PatternTextures.h"
#include "platform/render/PrimitiveBuffers.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/ResolutionScaler.h"
#include "platform/render/SceneCache.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/SkyPass.h"
#include "platform/render/StaticGeometryPass.h"
#include "platform/render/TransparentPass.h"
#include "platform/render/WorldPrograms.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <malloc.h>

namespace nr {

using namespace render;

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

}  // namespace

struct Renderer::Impl {
    std::string pictureDir;  // the game's picture recipes
    bool ready = false;
    bool counting = false;
    StageClock clock;
    RenderStats stats;

    // What every world pass draws with.
    WorldPrograms programs;
    FrameUniforms frameBlock;
    PrimitiveBuffers meshes;
    PatternTextures patterns;

    // The passes, in frame order.
    SceneCache active, persistent;
    StaticGeometryPass city;
    LightingPass lighting;
    MovingPass moving;
    ShadowPass shadows;
    MiniMapPass minimap;
    SkyPass sky;
    TransparentPass transparent;
    ResolutionScaler scaler;
    OverlayPass overlay;

    uint64_t cityScene = 0;  // serial of the scene the city was built from
    std::vector<InstanceRecord> records;
    std::vector<const SceneObject*> mapObjects;
    GLuint overdrawQuery = 0;
    uint64_t frame = 0;
    Engine* lastEngine = nullptr;
    int lastW = 0, lastH = 0;

    bool init(std::string& error);
    void shutdown();
    void drawFrame(Engine& engine, int w, int h, bool measure);
    void syncCity(const Scene& scene);
    LightMaps lightMaps(bool map) const;
    void bindWorldTextures(bool map);
    void worldState();
    void drawMap(float time);
    void drawView(const View& v, bool main, float time);
};

// --- set-up -----------------------------------------------------------------------------------------

bool Renderer::Impl::init(std::string& error) {
    clock.enable(std::getenv("NR_RENDER_PROFILE") != nullptr);
    city.setCulling(std::getenv("NR_NOCULL") == nullptr);
    if (!programs.build(error) || !sky.init(error) || !transparent.init(error) || !scaler.init(error) ||
        !shadows.init(error) || !overlay.init(kFontDir, pictureDir, error))
        return false;
    frameBlock.init();
    meshes.init();
    patterns.init();
    lighting.init();
    glGenQueries(1, &overdrawQuery);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = fmt::format("OpenGL error 0x{:X} while setting up the renderer", unsigned(err));
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::shutdown() {
    programs.release();
    sky.release();
    transparent.release();
    scaler.release();
    shadows.release();
    minimap.release();
    overlay.release();
    frameBlock.release();
    meshes.release();
    patterns.release();
    lighting.release();
    city.release();
    moving.release();
    if (overdrawQuery) glDeleteQueries(1, &overdrawQuery);
    overdrawQuery = 0;
    cityScene = 0;
    ready = false;
}

// --- the frame --------------------------------------------------------------------------------------

void Renderer::Impl::syncCity(const Scene& scene) {
    if (!active.staticSetChanged() && cityScene == scene.serial()) return;
    cityScene = scene.serial();
    records.clear();
    for (RendererEntry& e : active.statics) {
        if (e.renderer->destroyed() || !e.renderer->drawn()) continue;
        InstanceBuilder::append(*e.renderer, active.modelOf(e), records);
    }
    patterns.ensureFor(records);
    std::vector<InstanceRecord> blended;
    auto opaqueEnd = std::stable_partition(records.begin(), records.end(),
                                           [](const InstanceRecord& r) { return !r.transparent; });
    blended.assign(opaqueEnd, records.end());
    records.erase(opaqueEnd, records.end());
    city.build(records, meshes, patterns);
    transparent.setStatic(blended);
    std::vector<InstanceRecord>().swap(records);
    // Loading the scene and spelling out its city left much of the heap free but still held: handed
    // back, it is not counted against the game while it plays.
    malloc_trim(0);
}

LightMaps Renderer::Impl::lightMaps(bool map) const {
    LightMaps m;
    m.shadows = shadows.on() && !map;
    m.shadowMatrix = shadows.matrix();
    lighting.poolPlacement(m.pool);
    return m;
}

void Renderer::Impl::bindWorldTextures(bool map) {
    glActiveTexture(GL_TEXTURE0 + WorldPrograms::kPatternUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, patterns.texture());
    glActiveTexture(GL_TEXTURE0 + WorldPrograms::kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, map ? shadows.noShadow() : shadows.texture());
    glActiveTexture(GL_TEXTURE0 + WorldPrograms::kPoolUnit);
    glBindTexture(GL_TEXTURE_2D, lighting.poolTexture());
}

void Renderer::Impl::worldState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
}

void Renderer::Impl::drawMap(float time) {
    Vec3 mn{-100, 0, -100}, mx{100, 0, 100};
    city.bounds(mn, mx);
    View v;
    if (!minimap.begin(mn, mx, city.version(), lighting.poolVersion(), v)) return;
    glViewport(0, 0, v.w, v.h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frameBlock.upload(v, lighting.environment(), lightMaps(true), time);
    bindWorldTextures(true);
    worldState();
    // Only what never moves goes in: the picture is kept.
    city.drawAll(programs, false, stats);
    transparent.drawGlows(v, {}, meshes, programs, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    minimap.end();
}

void Renderer::Impl::drawView(const View& v, bool main, float time) {
    const Environment& env = lighting.environment();
    glViewport(v.x, v.y, v.w, v.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.w, v.h);
    glDepthMask(GL_TRUE);
    switch (v.clear) {
        case CameraClear::Sky:
            glClearColor(env.fogColor.r, env.fogColor.g, env.fogColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Color:
            glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);
    frameBlock.upload(v, env, lightMaps(false), time);
    bindWorldTextures(false);
    worldState();
    city.cull(v, shadows.on() ? &shadows.area() : nullptr, lighting.environment().sunDir, stats);
    const bool count = counting && main;
    if (count) glBeginQuery(GL_SAMPLES_PASSED, overdrawQuery);
    // What moves first: it stands nearest the camera, and hides the street under it.
    moving.drawOpaque(meshes, programs, stats);
    clock.mark(StageClock::Moving, stats);
    // Each flush hands what is sent so far to the rasteriser's threads, which draw it while this one
    // goes on sending the rest.
    glFlush();
    city.draw(StaticGeometryPass::Standing, programs, stats);
    glFlush();
    city.draw(StaticGeometryPass::Ground, programs, stats);
    glFlush();
    if (count) {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(overdrawQuery, GL_QUERY_RESULT, &samples);
        stats.overdraw = double(samples) / (double(v.w) * double(v.h));
    }
    clock.mark(StageClock::Opaque, stats);
    if (v.clear == CameraClear::Sky) sky.draw(v, stats);
    clock.mark(StageClock::Sky, stats);
    transparent.drawGlows(v, moving.transparent(), meshes, programs, stats);
    clock.mark(StageClock::Transparent, stats);
    transparent.drawBillboards(lighting.halos(), stats);
    clock.mark(StageClock::Glows, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::Impl::drawFrame(Engine& engine, int fullW, int fullH, bool measure) {
    const auto t0 = std::chrono::steady_clock::now();
    stats = RenderStats{};
    if (!ready || fullW <= 0 || fullH <= 0) return;
    clock.start();
    ++frame;
    lastEngine = &engine, lastW = fullW, lastH = fullH;

    // 1. scene
    const Scene& scene = engine.scene();
    active.sync(scene, frame);
    persistent.sync(engine.persistentScene(), frame);
    city.setCounting(counting);
    syncCity(scene);
    stats.staticBatches = int(city.batchCount());
    const float time = float(std::fmod(engine.time().unscaledTime(), 3600.0));

    // Cameras by depth (scene order on a tie); the mini-map's camera draws nothing itself.
    const MiniMapRequest* map = nullptr;
    MiniMapRequest request;
    mapObjects.clear();
    for (const SceneCache* cache : {&active, &persistent}) {
        for (const MapEntry& m : cache->minimaps) {
            if (m.component->destroyed()) continue;
            mapObjects.push_back(m.component->object());
            if (map || !m.component->running()) continue;
            request = m.view->miniMapRequest();
            map = &request;
        }
    }
    std::vector<Camera*> cams;
    for (const SceneCache* cache : {&active, &persistent})
        for (Camera* c : cache->cameras)
            if (!c->destroyed() && c->running() &&
                std::find(mapObjects.begin(), mapObjects.end(), c->object()) == mapObjects.end())
                cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    const Camera* mainCam = cams.empty() ? nullptr : cams.back();

    // 2. lighting
    lighting.gatherEnvironment(active, persistent);
    int w = 0, h = 0;
    scaler.choose(fullW, fullH, measure, w, h);
    View mainView;
    if (mainCam) mainView = View::ofCamera(*mainCam, w, h, lighting.environment());
    const Vec3 eye = mainCam ? mainView.pos : Vec3{};
    lighting.gatherLights(active, persistent, city.version(), eye);
    stats.lights = lighting.lightCount();

    // 3. moving
    moving.gather(active, persistent, eye, mainCam ? mainView.farDist : 1e9f, patterns);
    transparent.gatherEffects(active, persistent, eye);
    clock.mark(StageClock::Prepare, stats);

    // 4. shadows
    if (mainCam)
        shadows.render(mainView, lighting.environment(), city, moving, meshes, programs, stats);
    else
        shadows.invalidate();
    clock.mark(StageClock::Shadows, stats);

    // 5. mini-map
    if (map && minimap.stale(city.version(), lighting.poolVersion())) drawMap(time);
    clock.mark(StageClock::MiniMap, stats);

    // 6. views
    scaler.bindTarget(fullW, fullH);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool covered =
        !cams.empty() && cams.front()->rect == ViewportRect{} &&
        (cams.front()->clearFlags == CameraClear::Sky || cams.front()->clearFlags == CameraClear::Color);
    if (!covered) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cams)
        drawView(c == mainCam ? mainView : View::ofCamera(*c, w, h, lighting.environment()), c == mainCam,
                 time);

    // 7. present
    scaler.present(fullW, fullH, stats);

    // 8. overlay
    overlay.draw(engine, active, persistent, minimap, map, fullW, fullH, stats);
    clock.mark(StageClock::Overlay, stats);
    stats.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// --- the public face --------------------------------------------------------------------------------

Renderer::Renderer(std::string contentDir) : impl_(std::make_unique<Impl>()) {
    if (!contentDir.empty()) impl_->pictureDir = contentDir + "/pictures";
}

Renderer::~Renderer() = default;

void Renderer::prepare() {
    impl_->overlay.prepare(kFontDir, impl_->pictureDir);
}

bool Renderer::init(std::string& error) {
    if (impl_->ready) return true;
    if (impl_->init(error)) return true;
    impl_->shutdown();
    return false;
}

void Renderer::drawFrame(Engine& engine, int drawableWidth, int drawableHeight) {
    impl_->drawFrame(engine, drawableWidth, drawableHeight, true);
}

std::vector<uint8_t> Renderer::readPixels(int& w, int& h) {
    w = h = 0;
    Impl& m = *impl_;
    if (!m.ready || !m.lastEngine || !Engine::exists() || &Engine::current() != m.lastEngine) return {};
    const RenderStats keep = m.stats;
    m.drawFrame(*m.lastEngine, m.lastW, m.lastH, false);
    m.stats = keep;
    w = m.lastW, h = m.lastH;
    return readBackBuffer(w, h);
}

RenderStats Renderer::stats() const {
    return impl_->stats;
}

void Renderer::shutdown() {
    impl_->shutdown();
}

void Renderer::setResolutionScale(float scale) {
    impl_->scaler.setShare(scale);
}

float Renderer::resolutionScale() const {
    return impl_->scaler.share();
}

void Renderer::setCounting(bool on) {
    impl_->counting = on;
}

void Renderer::setGuiDrawnElsewhere(bool elsewhere) {
    impl_->overlay.setGuiDrawnElsewhere(elsewhere);
}

bool Renderer::picture(std::string_view name, unsigned& texture, float uv[4], float& borderShare) const {
    GLuint t = 0;
    const bool own = impl_->overlay.renderer().picture(name, t, uv, borderShare);
    texture = t;
    return own;
}

}  // namespace nr
