#pragma once
// Scene objects: a named node of the scene tree with a transform, an active flag and components.

#include "platform/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Component;
class Scene;
class ClassInfo;

/// Something that must hear about explicit writes of its object's position or rotation (physics bodies
/// teleport on such a write).
class TransformHook {
  public:
    virtual ~TransformHook() = default;
    virtual void transformWritten() = 0;
};

enum class Space { Self, World };

class SceneObject {
  public:
    SceneObject(Scene* scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // --- identity -------------------------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }
    /// Static objects never move after load (generator output, the "static" key of scene files); the
    /// renderer draws them instanced.
    bool isStatic() const { return static_; }
    void setStatic(bool s) { static_ = s; }
    Scene* scene() const { return scene_; }
    /// Scene order: objects created earlier (and, from a file, earlier in the file) come first.
    uint64_t sequence() const { return sequence_; }
    /// True from the end of the frame in which the object was destroyed. The engine frees it at the end
    /// of the next frame (later while the physics world has not stepped since), after nulling every
    /// registered reference to it; a pointer kept anywhere else must be a Weak (scene/Weak.h).
    bool destroyed() const { return destroyed_; }
    /// A slash-separated path from the root, for messages.
    std::string path() const;

    // --- activation -----------------------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    /// True when this object and every parent are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; children follow through "active in hierarchy".
    void setActive(bool active);

    // --- hierarchy ------------------------------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    /// Re-parents (nullptr: to the scene root). With worldPositionStays the world pose is kept. A
    /// destroyed object stays where it is, and nothing is put under one (a console error says so).
    void setParent(SceneObject* parent, bool worldPositionStays = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    /// Child at position i, or nullptr when out of range.
    SceneObject* child(int i) const;
    /// Direct child by exact name; a name with '/' walks down several levels. nullptr when missing.
    SceneObject* findChild(std::string_view name) const;
    /// First descendant (depth-first) with this exact name.
    SceneObject* findDescendant(std::string_view name) const;
    int siblingIndex() const;
    bool isChildOf(const SceneObject* ancestor) const;

    // --- transform ------------------------------------------------------------------------------
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring rotation-induced skew.
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 eulerDeg, Space space = Space::Self);
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Mat4 worldMatrix() const;

    /// Physics and other engine parts attach here to hear about teleports.
    void setTransformHook(TransformHook* hook) { hook_ = hook; }
    TransformHook* transformHook() const { return hook_; }
    /// Sets the pose as the physics world computed it, without teleporting the body.
    void setWorldPoseFromPhysics(Vec3 p, Quat q);

    // --- components -----------------------------------------------------------------------------
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    /// First component of T on this object or a descendant (inactive ones too when includeInactive).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    /// Component whose class is `cls` or derives from it.
    Component* getComponent(const ClassInfo& cls) const;
    /// Adds a component of T; its creation step runs at once when the object is active.
    template <class T>
    T* addComponent();
    Component* addComponent(const ClassInfo& cls);

    /// Survives scene loads (moved to the engine's persistent set).
    bool persistent() const { return persistent_; }

  private:
    friend class Scene;
    friend class Component;
    friend class SceneLoaderAccess;
    friend class Engine;

    void markWorldDirty();
    void updateWorld() const;
    void refreshActive();
    void collectSubtree(std::vector<SceneObject*>& out);
    Component* attach(std::unique_ptr<Component> c);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    uint64_t sequence_ = 0;
    size_t index_ = 0;  // in the scene's list of objects
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool persistent_ = false;
    bool static_ = false;
    bool live_ = false;  // part of the running tree (false while being built by a loader)

    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::one();
    mutable bool worldDirty_ = true;
    TransformHook* hook_ = nullptr;

    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace nr
