#pragma once
// What the renderer draws from one scene, found once and kept: renderers (static ones apart, for the
// static city), lights, cameras, particle effects, canvases, what asks for the mini-map and the render
// settings. Looked up again when the scene is replaced or its revision changes (objects made or freed,
// components freed: the lists must never hold what the engine freed), and every couple of seconds for
// components added to existing objects; walking the whole scene every frame would cost more than
// drawing it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nr {
class Camera;
class Canvas;
class Light;
class MeshRenderer;
class MiniMapView;
class Component;
class ParticleEffect;
class RenderSettings;
class Scene;
struct Model;
}  // namespace nr

namespace nr::render {

/// A component that asks for the mini-map picture.
struct MapEntry {
    const Component* component = nullptr;
    const MiniMapView* view = nullptr;
};

struct RendererEntry {
    MeshRenderer* renderer = nullptr;
    std::string mesh;                    // the mesh `model` was looked up for
    std::shared_ptr<const Model> model;  // nullptr: a primitive (or a model that failed)
};

class SceneCache {
  public:
    /// Brings the lists up to date with `scene`; `frame` counts the renderer's frames. True when the
    /// lists were rebuilt.
    bool sync(const Scene& scene, uint64_t frame);
    /// True when the drawn set of static renderers differs from the one of the last call (or the lists
    /// were rebuilt since): the static batches must be built again.
    bool staticSetChanged();
    /// The model of an entry, looked up again when its renderer's mesh changed.
    const Model* modelOf(RendererEntry& e);

    std::vector<RendererEntry> statics;
    std::vector<RendererEntry> dynamics;
    std::vector<Light*> lights;
    std::vector<Camera*> cameras;
    std::vector<ParticleEffect*> particles;
    std::vector<Canvas*> canvases;
    std::vector<MapEntry> minimaps;
    RenderSettings* settings = nullptr;

  private:
    void rescan(const Scene& scene);

    uint64_t serial_ = 0;    // of the scene scanned (0: none)
    uint64_t revision_ = 0;  // of the scene scanned
    uint64_t scannedAt_ = 0;
    bool rebuilt_ = true;
    std::vector<bool> staticDrawn_;
    std::unordered_map<std::string, std::shared_ptr<const Model>> models_;  // by mesh name
};

}  // namespace nr::render
