#pragma once
// Components and behaviours: what the engine calls at fixed moments of the frame.
//
// Lifecycle of one component (the engine's frame order is documented in Engine.h):
//   awake       once, the first time its object is active in the hierarchy (enabled or not);
//               at scene load, every awake of the loaded objects runs before any start.
//   onEnable    each time it starts running (enabled and object active in hierarchy).
//   start       once, before its first update, on the frame after it first starts running.
//   update, lateUpdate, fixedUpdate, onGUI   while running.
//   onTrigger*, onCollisionEnter             from the physics world, after each physics step.
//   onDisable   each time it stops running (children are disabled before their parents).
//   onDestroy   once, at the end of the frame in which it (or its object) was destroyed.

#include "platform/scene/SceneObject.h"
#include "platform/time/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class ClassInfo;
class Collider;
struct Collision;
struct OpArg;
struct OpInfo;

class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components come from size-class pools, so the ones walked together each frame sit together in memory.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    SceneObject* object() const { return object_; }
    const ClassInfo& classInfo() const { return *class_; }
    const std::string& className() const;

    bool enabled() const { return enabled_; }
    /// Switches this component alone on or off.
    void setEnabled(bool e);
    /// Enabled and its object active in the hierarchy: the component takes part in the frame.
    bool running() const { return running_; }
    /// True from the end of the frame in which it (or its object) was destroyed; freed one frame later,
    /// as objects are (SceneObject::destroyed).
    bool destroyed() const { return destroyed_; }
    uint64_t sequence() const { return sequence_; }

    /// Checked when a scene file is loaded, after its references are resolved: an empty text when the
    /// field values make sense, else what is wrong, starting with the field ("field 'size': must be > 0").
    virtual std::string validate() const { return {}; }

    // --- lifecycle steps -------------------------------------------------------------------------
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider* /*other*/) {}
    virtual void onTriggerStay(Collider* /*other*/) {}
    virtual void onTriggerExit(Collider* /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*c*/) {}

    // --- named operations: delayed calls and waiting routines ------------------------------------
    /// Calls the registered operation `op` of this component after `delay` seconds of game time.
    /// A name with no operation behind it does nothing but a debug line.
    void invoke(std::string_view op, float delay);
    /// Calls `op` after `delay`, then every `period` seconds of game time.
    void invokeRepeating(std::string_view op, float delay, float period);
    /// Cancels every pending call of `op` (or of every operation when op is empty).
    void cancelInvoke(std::string_view op = {});
    bool isInvoking(std::string_view op) const;
    /// Calls a registered operation now; false when there is none with that name.
    bool callOperation(std::string_view op);
    bool callOperation(std::string_view op, const OpArg& arg);

    /// Starts the registered routine operation `op`; it runs up to its first wait at once.
    bool startCoroutine(std::string_view op);
    /// Starts a routine object under a name (so it can be stopped by that name).
    void startCoroutine(std::string_view name, Routine routine);
    void stopCoroutine(std::string_view name);
    void stopAllCoroutines();
    /// Number of this component's routines that have not ended.
    int runningCoroutines() const;

    /// Destroys an object (or this component) at the end of the frame, or after `delay` game seconds.
    static void destroy(SceneObject* obj, float delay = 0);
    static void destroy(Component* c, float delay = 0);
    /// Copies an object (with children and components) into the object's scene.
    static SceneObject* instantiate(const SceneObject* original, SceneObject* parent = nullptr);
    static SceneObject* instantiate(const SceneObject* original, Vec3 position, Quat rotation,
                                    SceneObject* parent = nullptr);

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class Scheduler;
    friend class ClassInfo;

    struct PendingOp {  // per-operation bookkeeping of delayed calls
        const OpInfo* op;
        uint32_t generation;
        int pending;
    };
    PendingOp& pendingFor(const OpInfo* op);

    // Hot flags first, next to the vtable pointer: the per-frame walk reads nothing else.
    bool running_ = false;
    bool started_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    uint8_t phaseMask_ = 0;  // which per-frame phase lists hold this component
    SceneObject* object_ = nullptr;
    const ClassInfo* class_ = nullptr;
    // Bookkeeping that most components never need lives out of line, keeping the per-frame data small.
    struct Extras {
        std::vector<PendingOp> pendingOps;
        std::vector<uint32_t> routines;  // routine slots owned by this component
    };
    Extras& extras() {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }
    std::unique_ptr<Extras> extras_;
    uint64_t sequence_ = 0;
};

/// Base class of the game's behaviours (a component with the usual conveniences).
class Behaviour : public Component {};

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* ch : children_)
        if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (SceneObject* ch : children_)
        for (T* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace nr
