#pragma once
// A pointer to an object or a component kept where the engine cannot see it: a behaviour's private
// member, a routine's local across a wait, a kit, a service, a test. Destroyed objects stay readable
// (destroyed() is true) until the end of the frame after the one they were destroyed in, and a little
// longer while the physics world has not stepped since; then the engine frees them. A raw pointer kept
// past that points at freed memory; a Weak reads null instead. Registered reference fields need none
// of this: the engine nulls those itself.
//
//   Weak<CameraSwitcher> switcher_;                 // a private member
//   switcher_ = scene.findObjectOfType<CameraSwitcher>();
//   if (switcher_ && !switcher_->destroyed()) switcher_->switchCamera();
//
// Pointers to the holder's own object, its own components or its children need no Weak when they are
// destroyed together with the holder (a component destroyed alone is the exception). Main thread only.

#include "platform/scene/Component.h"
#include "platform/scene/Gone.h"

#include <type_traits>

namespace nr {

class WeakBase {
  public:
    /// Nulls every Weak that points at something `gone` names (the engine, before it frees them).
    static void forget(const Gone& gone);

  protected:
    WeakBase() = default;
    ~WeakBase() { unlink(); }
    WeakBase(const WeakBase&) = delete;
    WeakBase& operator=(const WeakBase&) = delete;

    void assign(void* ptr, const void* key, bool object);
    void* ptr_ = nullptr;
    const void* key_ = nullptr;  // the SceneObject, or the Component part of the target
    bool object_ = false;

  private:
    void unlink();
    WeakBase* prev_ = nullptr;
    WeakBase* next_ = nullptr;
    bool linked_ = false;
};

template <class T>
class Weak : public WeakBase {
  public:
    Weak() = default;
    Weak(T* p) { set(p); }
    Weak(const Weak& o) : WeakBase() { set(o.get()); }
    Weak(Weak&& o) noexcept : WeakBase() {
        set(o.get());
        o.set(nullptr);
    }
    Weak& operator=(const Weak& o) {
        set(o.get());
        return *this;
    }
    Weak& operator=(Weak&& o) noexcept {
        T* p = o.get();
        o.set(nullptr);
        set(p);
        return *this;
    }
    Weak& operator=(T* p) {
        set(p);
        return *this;
    }

    T* get() const { return static_cast<T*>(ptr_); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

  private:
    void set(T* p) {
        using U = std::remove_cv_t<T>;
        static_assert(std::is_base_of_v<SceneObject, U> || std::is_base_of_v<Component, U>,
                      "Weak points at a SceneObject or a component");
        void* raw = const_cast<U*>(p);
        if constexpr (std::is_base_of_v<Component, U>)
            assign(raw, static_cast<const Component*>(p), false);
        else
            assign(raw, static_cast<const SceneObject*>(p), true);
    }
};

}  // namespace nr
