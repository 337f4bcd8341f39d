/*
 * Makes weak pointers read null before their targets are freed. Each non-null one sits in a global
 * linked list, which forget walks, asking a Gone set about every target; GoneBatch answers from a
 * hash table of addresses, GoneScene by comparing scenes.
 */
#include "platform/scene/Weak.h"

#include "platform/scene/Scene.h"

namespace nr {

namespace {
// Every Weak that points at something, in no particular order.
WeakBase* gHead = nullptr;
}  // namespace

GoneBatch::GoneBatch(const std::vector<SceneObject*>& objects, const std::vector<Component*>& components) {
    size_t n = components.size();
    for (const SceneObject* o : objects) n += 1 + o->components().size();
    // A power of two lets the mask replace a modulo, and at least half the slots stay empty so
    // that probing ends. For n = 20 the capacity is 64.
    size_t capacity = 16;
    while (capacity < 2 * n) capacity *= 2;
    slots_.assign(capacity, nullptr);
    mask_ = capacity - 1;
    for (const SceneObject* o : objects) {
        insert(o);
        // Stored as the Component base address, the same form Weak uses for its key.
        for (const auto& c : o->components()) insert(static_cast<const Component*>(c.get()));
    }
    for (const Component* c : components) insert(c);
}

void GoneBatch::insert(const void* p) {
    size_t i = slotOf(p) & mask_;
    while (slots_[i] && slots_[i] != p) i = (i + 1) & mask_;
    slots_[i] = p;
}

bool GoneScene::has(const SceneObject* o) const {
    return o->scene() == &scene_;
}

bool GoneScene::has(const Component* c) const {
    return c->object() && c->object()->scene() == &scene_;
}

void WeakBase::assign(void* ptr, const void* key, bool object) {
    ptr_ = ptr;
    key_ = ptr ? key : nullptr;
    object_ = object;
    // Pointing a linked Weak at another target keeps its place in the list.
    if (ptr && !linked_) {
        linked_ = true;
        prev_ = nullptr;
        next_ = gHead;
        if (gHead) gHead->prev_ = this;
        gHead = this;
    } else if (!ptr) {
        unlink();
    }
}

void WeakBase::unlink() {
    if (!linked_) return;
    linked_ = false;
    if (prev_)
        prev_->next_ = next_;
    else
        gHead = next_;
    if (next_) next_->prev_ = prev_;
    prev_ = next_ = nullptr;
}

void WeakBase::forget(const Gone& gone) {
    for (WeakBase* w = gHead; w;) {
        // Saved first, since assign unlinks w and clears its next_.
        WeakBase* next = w->next_;
        const bool goes = w->object_ ? gone.has(static_cast<const SceneObject*>(w->key_))
                                     : gone.has(static_cast<const Component*>(w->key_));
        if (goes) w->assign(nullptr, nullptr, w->object_);
        w = next;
    }
}

}  // namespace nr
