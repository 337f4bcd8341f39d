#pragma once
// A scene: the tree of live objects, the templates held out of it, its physics world and the per-phase
// lists of running components.

#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Component;
class Engine;
class PhysicsWorld;

class Scene {
  public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    /// A number no other scene of this process has: unlike the address, it tells a reloaded scene from
    /// the one it replaced.
    uint64_t serial() const { return serial_; }
    Engine& engine() const { return engine_; }
    /// Scene file this scene came from (empty for scenes built in code).
    const std::string& file() const { return file_; }
    void setFile(std::string f) { file_ = std::move(f); }

    /// Creates an active object under `parent` (or at the root), live at once.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Creates an object that is not yet part of the running tree (for loaders): no lifecycle step runs
    /// until goLive().
    SceneObject* createDetached(std::string name, SceneObject* parent = nullptr);
    /// Makes detached roots live: every awake/onEnable of the active ones runs, parents first.
    void goLive(const std::vector<SceneObject*>& roots);

    const std::vector<SceneObject*>& roots() const { return roots_; }
    /// Every object ever created in this scene, in scene order (destroyed ones included).
    const std::vector<std::unique_ptr<SceneObject>>& allObjects() const { return objects_; }

    /// First object with this exact name in scene order; only active ones unless includeInactive.
    SceneObject* find(std::string_view name, bool includeInactive = false) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

    /// Templates are objects held out of the live tree (projectiles, debris, effects).
    void addTemplate(SceneObject* root) { templates_.push_back(root); }
    SceneObject* findTemplate(std::string_view name) const;
    const std::vector<SceneObject*>& templates() const { return templates_; }

    /// Deep copy of an object tree (from this scene, a template or another scene) into this scene.
    /// References inside the copied tree point at the copies. The copy is live at once.
    SceneObject* instantiate(const SceneObject* original, SceneObject* parent = nullptr,
                             const Vec3* position = nullptr, const Quat* rotation = nullptr);
    /// The same deep copy, not yet live (as createDetached) and at the original's local pose, for
    /// loaders and generators; `markStatic` marks every copied object static.
    SceneObject* copyDetached(const SceneObject& original, SceneObject* parent, bool markStatic = false);

    PhysicsWorld* physics() const { return physics_.get(); }
    void setPhysics(std::unique_ptr<PhysicsWorld> p);

    // --- engine internals ------------------------------------------------------------------------
    /// Keeps a component in the phase lists of its class; it joins them at the next frame.
    void componentStarted(Component* c);
    void componentStopped(Component* c);
    /// Makes the pending joins effective (start of frame).
    void mergePhaseLists();
    std::vector<Component*>& phaseList(int phaseIndex) { return phase_[phaseIndex]; }
    void compactPhaseLists();
    /// Runs onDisable/onDestroy for everything (scene unload).
    void teardown();
    /// Moves an object (a root) to another scene, keeping it live (persistent objects).
    void release(SceneObject* root, Scene& into);

    void detachRoot(SceneObject* o);
    void attachRoot(SceneObject* o);
    uint64_t nextSequence();

  private:
    friend class SceneObject;
    SceneObject* makeObject(std::string name, SceneObject* parent, bool live);
    SceneObject* copyTree(const SceneObject& src, SceneObject* parent, bool markStatic,
                          std::vector<std::pair<const SceneObject*, SceneObject*>>& objs,
                          std::vector<std::pair<const Component*, Component*>>& comps);

    Engine& engine_;
    std::string name_;
    uint64_t serial_ = 0;
    std::string file_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templates_;
    std::unique_ptr<PhysicsWorld> physics_;

    static constexpr int kPhases = 4;  // update, late, fixed, gui
    std::vector<Component*> phase_[kPhases];
    std::vector<Component*> phasePending_[kPhases];
    bool phaseHoles_ = false;
    bool tornDown_ = false;
};

}  // namespace nr

#include "platform/scene/Component.h"

namespace nr {

template <class T>
T* Scene::findObjectOfType(bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->destroyed() || !o->live_ || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (o->destroyed() || !o->live_ || (!includeInactive && !o->activeInHierarchy())) continue;
        for (T* t : o->getComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace nr
