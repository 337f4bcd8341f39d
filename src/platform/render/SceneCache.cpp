/*
 * Sorts the components of a scene into lists by type, so that drawing a frame need not walk the
 * scene. sync() decides whether to scan again and notes in a flag that the set may have changed;
 * staticSetChanged() reads and clears that flag, so it comes after sync(). The lists hold plain
 * pointers into the scene, while models are shared and kept by mesh name across scans.
 */
#include "platform/render/SceneCache.h"

#include "platform/look/Camera.h"
#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/look/MiniMapView.h"
#include "platform/look/ModelLibrary.h"
#include "platform/look/ParticleEffect.h"
#include "platform/look/RenderSettings.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"

#include <typeinfo>

namespace nr::render {

namespace {
// Counted in frames: two seconds at 60 a second, longer when drawing is slower.
constexpr uint64_t kRescanFrames = 120;
}

bool SceneCache::sync(const Scene& scene, uint64_t frame) {
    // Scanned at frame 10 and otherwise unchanged, a scene is scanned again at frame 130.
    if (scene.serial() == serial_ && scene.revision() == revision_ && frame - scannedAt_ < kRescanFrames)
        return false;
    const bool replaced = scene.serial() != serial_;
    const size_t before =
        statics.size() + dynamics.size() + lights.size() + particles.size() + canvases.size();
    rescan(scene);
    scannedAt_ = frame;
    const size_t after =
        statics.size() + dynamics.size() + lights.size() + particles.size() + canvases.size();
    // A timed scan that finds the same total leaves the flag alone, which spares rebuilding the
    // static city each time. The flag is only raised here, so a change waits until
    // staticSetChanged() is asked.
    if (replaced || before != after) rebuilt_ = true;
    return true;
}

void SceneCache::rescan(const Scene& scene) {
    statics.clear(), dynamics.clear(), lights.clear(), cameras.clear(), particles.clear(), canvases.clear(),
        minimaps.clear();
    settings = nullptr;
    serial_ = scene.serial();
    revision_ = scene.revision();
    for (const auto& o : scene.allObjects()) {
        if (o->destroyed()) continue;
        for (const auto& c : o->components()) {
            if (c->destroyed()) continue;
            // Exact types: no class derives from these, and a type compare is far cheaper than a cast.
            const std::type_info& t = typeid(*c);
            if (t == typeid(MeshRenderer)) {
                auto* r = static_cast<MeshRenderer*>(c.get());
                (o->isStatic() ? statics : dynamics).push_back(RendererEntry{r, {}, nullptr});
            } else if (t == typeid(Light)) {
                lights.push_back(static_cast<Light*>(c.get()));
            } else if (t == typeid(Camera)) {
                cameras.push_back(static_cast<Camera*>(c.get()));
            } else if (t == typeid(ParticleEffect)) {
                particles.push_back(static_cast<ParticleEffect*>(c.get()));
            } else if (t == typeid(Canvas)) {
                canvases.push_back(static_cast<Canvas*>(c.get()));
            } else if (t == typeid(RenderSettings)) {
                // The first one found wins; later ones are ignored.
                if (!settings) settings = static_cast<RenderSettings*>(c.get());
            } else if (const auto* map = dynamic_cast<const MiniMapView*>(c.get())) {
                minimaps.push_back({c.get(), map});
            }
        }
    }
}

bool SceneCache::staticSetChanged() {
    bool changed = rebuilt_ || staticDrawn_.size() != statics.size();
    staticDrawn_.resize(statics.size());
    // Runs to the end even once a change is found, because every flag must be stored for the next
    // comparison.
    for (size_t i = 0; i < statics.size(); ++i) {
        bool d = !statics[i].renderer->destroyed() && statics[i].renderer->drawn();
        if (staticDrawn_[i] != d) changed = true;
        staticDrawn_[i] = d;
    }
    rebuilt_ = false;
    return changed;
}

const Model* SceneCache::modelOf(RendererEntry& e) {
    const MeshRenderer& r = *e.renderer;
    if (e.mesh != r.mesh) {
        e.mesh = r.mesh;
        if (ModelLibrary::isPrimitive(e.mesh)) {
            e.model = nullptr;
        } else {
            auto it = models_.find(e.mesh);
            // The renderer is asked once per mesh name, and a null result is kept as well. The map
            // also keeps the model alive when a scan discards the entry.
            if (it == models_.end()) it = models_.emplace(e.mesh, r.model()).first;
            e.model = it->second;
        }
    }
    return e.model.get();
}

}  // namespace nr::render
