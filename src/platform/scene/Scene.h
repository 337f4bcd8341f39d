#pragma once
// A scene: the tree of live objects, the templates held out of it, its physics world and the per-phase
// lists of running components.

#include "platform/scene/Gone.h"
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
    /// Every object of this scene in scene order: the live ones, the templates, and the destroyed ones
    /// the engine has not freed yet (it frees them at the end of the frame after their destruction).
    const std::vector<std::unique_ptr<SceneObject>>& allObjects() const { return objects_; }
    /// Components on the objects of allObjects().
    size_t componentCount() const { return componentCount_; }
    /// Changes whenever an object is created or freed, or a component freed: a cache of what the scene
    /// holds compares it to know when to look again.
    uint64_t revision() const { return revision_; }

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

    /// Nulls every registered reference field of this scene's components that points at something
    /// `gone` names, and drops it from the scene's own lists (roots, templates).
    void forgetReferences(const Gone& gone);
    /// Frees destroyed objects (each with its components) and destroyed components of live objects,
    /// once every holder was shown `gone` (which names all of them).
    void free(const Gone& gone, const std::vector<SceneObject*>& objects,
              const std::vector<Component*>& components);

  private:
    friend class SceneObject;
    SceneObject* makeObject(std::string name, SceneObject* parent, bool live);
    void adopt(std::unique_ptr<SceneObject> o);
    void compactObjects(size_t from);
    void componentAttached(Component* c);
    SceneObject* copyTree(const SceneObject& src, SceneObject* parent, bool markStatic,
                          std::vector<std::pair<const SceneObject*, SceneObject*>>& objs,
                          std::vector<std::pair<const Component*, Component*>>& comps);

    Engine& engine_;
    std::string name_;
    uint64_t serial_ = 0;
    std::string file_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // object->index_ is its place here
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templates_;
    // Components whose class has reference fields: the ones a reclaim must look through.
    std::vector<Component*> referrers_;
    size_t componentCount_ = 0;
    uint64_t revision_ = 0;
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
