#pragma once
// What the engine is about to free: the objects and components destroyed in an earlier frame (a
// reclaim), or every object of a scene that is being unloaded. Whatever holds pointers into the scene
// is shown one of these first and lets go of what it names; after that the memory is gone.

#include <cstddef>
#include <cstdint>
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

  private:
    // Asked once for every reference of every component that holds some: an open-addressed table at
    // most half full answers in one or two probes.
    static size_t slotOf(const void* p) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) >> 4) * 0x9E3779B97F4A7C15ull >> 32);
    }
    void insert(const void* p);
    bool contains(const void* p) const {
        if (!p) return false;
        for (size_t i = slotOf(p) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == p) return true;
            if (!slots_[i]) return false;
        }
    }
    std::vector<const void*> slots_;
    size_t mask_ = 0;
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
