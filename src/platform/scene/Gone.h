#pragma once
// What the engine is about to free: the objects and components destroyed in an earlier frame (a
// reclaim), or every object of a scene that is being unloaded. Whatever holds pointers into the scene
// is shown one of these first and lets go of what it names; after that the memory is gone.

#include <algorithm>
#include <vector>

namespace nr {

class Component;
class Scene;
class SceneObject;

class Gone {
  public:
    virtual ~Gone() = default;
    virtual bool has(const SceneObject* o) const = 0;
    virtual bool has(const Component* c) const = 0;

    /// The pointer, or null when what it points at is about to be freed.
    template <class T>
    T* keep(T* p) const {
        return p && has(p) ? nullptr : p;
    }
};

/// A reclaim: a fixed set of objects (with all their components) and single components.
class GoneBatch final : public Gone {
  public:
    GoneBatch(const std::vector<SceneObject*>& objects, const std::vector<Component*>& components);
    bool has(const SceneObject* o) const override { return contains(o); }
    bool has(const Component* c) const override { return contains(c); }
    bool empty() const { return sorted_.empty(); }

  private:
    bool contains(const void* p) const { return std::binary_search(sorted_.begin(), sorted_.end(), p); }
    std::vector<const void*> sorted_;
};

/// Every object and component of one scene (it is being unloaded). Asks each pointer which scene it
/// is in, so it may only be shown pointers to memory that still exists.
class GoneScene final : public Gone {
  public:
    explicit GoneScene(const Scene& scene) : scene_(scene) {}
    bool has(const SceneObject* o) const override;
    bool has(const Component* c) const override;

  private:
    const Scene& scene_;
};

}  // namespace nr
