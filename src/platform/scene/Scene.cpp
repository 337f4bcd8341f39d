/*
 * Owns a scene's objects in one flat list and carries them from creation through activation and
 * phase scheduling to teardown, transfer or freeing. Parent, child and root pointers do not own
 * anything; an object's index_ is its slot in objects_. Started components wait in pending lists
 * until mergePhaseLists sorts them in, and stopped ones stay listed until compactPhaseLists.
 * Before free, forgetReferences must run with the same Gone, because free leaves referrers_ and
 * the reference fields untouched.
 */
#include "platform/scene/Scene.h"

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Weak.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace nr {

namespace {
// Entry i belongs to slot i of phase_ and phasePending_, so the order here must match those lists.
constexpr uint8_t kPhaseBits[4] = {kPhaseUpdate, kPhaseLate, kPhaseFixed, kPhaseGui};

// Lower class order runs first and equal orders fall back to the sequence number. The sort and the
// merge in mergePhaseLists both need exactly this order.
bool runsBefore(const Component* a, const Component* b) {
    int oa = a->classInfo().order, ob = b->classInfo().order;
    return oa != ob ? oa < ob : a->sequence() < b->sequence();
}
}  // namespace

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {
    static std::atomic<uint64_t> next{1};
    serial_ = next++;
    physics_ = PhysicsWorld::create(*this);
}

Scene::~Scene() {
    // The disable and destroy steps run while the physics world still exists. The objects
    // themselves are freed only after this body, with the members.
    teardown();
    physics_.reset();
    // Pointers kept outside the registered fields let go before the objects are freed.
    WeakBase::forget(GoneScene(*this));
}

uint64_t Scene::nextSequence() {
    static uint64_t counter = 0;  // global, so copies and persistent objects stay ordered across scenes
    return ++counter;
}

void Scene::setPhysics(std::unique_ptr<PhysicsWorld> p) {
    physics_ = std::move(p);
}

// A detached object without a parent enters no list but objects_; goLive adds it to roots_ later.
SceneObject* Scene::makeObject(std::string name, SceneObject* parent, bool live) {
    auto o = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* raw = o.get();
    raw->sequence_ = nextSequence();
    raw->live_ = live;
    adopt(std::move(o));
    raw->parent_ = parent;
    if (parent)
        parent->children_.push_back(raw);
    else if (live)
        roots_.push_back(raw);
    return raw;
}

// Takes ownership and gives the object its slot. Components it already carries are counted here
// and those with reference fields noted in referrers_; ones added later come through
// componentAttached.
void Scene::adopt(std::unique_ptr<SceneObject> o) {
    o->index_ = objects_.size();
    o->scene_ = this;
    componentCount_ += o->components_.size();
    for (auto& c : o->components_)
        if (!c->class_->references.empty()) referrers_.push_back(c.get());
    objects_.push_back(std::move(o));
    ++revision_;
}

void Scene::componentAttached(Component* c) {
    ++componentCount_;
    if (!c->class_->references.empty()) referrers_.push_back(c);
}

// Closes the null slots from `from` on, keeping the order and renumbering index_. With from = 1,
// A, null, C, null, E becomes A, C, E with C at 1 and E at 2. No hole may lie before `from`, since
// earlier slots are not looked at.
void Scene::compactObjects(size_t from) {
    size_t w = from;
    for (size_t i = from; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[i]->index_ = w;
        if (w != i) objects_[w] = std::move(objects_[i]);
        ++w;
    }
    objects_.resize(w);
}

namespace {
// Nothing goes under a destroyed object: it is freed soon, with its children. What was asked for is
// made at the root instead and destroyed at the end of the frame, as it would have been with its parent.
bool underDestroyed(SceneObject*& parent, std::string_view what) {
    if (!parent || !parent->destroyed()) return false;
    logError("'{}' is destroyed: '{}' is made at the root instead and destroyed at the end of the frame",
             parent->path(), what);
    parent = nullptr;
    return true;
}
}  // namespace

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    // Must come first: it may set parent to null, and it needs the name before that is moved away.
    const bool doomed = underDestroyed(parent, name);
    SceneObject* o = makeObject(std::move(name), parent, true);
    o->refreshActive();
    if (doomed) engine_.destroyLater(o, 0);
    return o;
}

SceneObject* Scene::createDetached(std::string name, SceneObject* parent) {
    return makeObject(std::move(name), parent, false);
}

// Every tree is marked live before the first refreshActive, so an awake step in one tree can
// already find the objects of the others.
void Scene::goLive(const std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots) {
        std::vector<SceneObject*> sub;
        r->collectSubtree(sub);
        for (SceneObject* o : sub) o->live_ = true;
        if (!r->parent_) roots_.push_back(r);
    }
    for (SceneObject* r : roots) r->refreshActive();
}

void Scene::detachRoot(SceneObject* o) {
    // From the end: what comes and goes at the root is mostly the latest copies.
    auto it = std::find(roots_.rbegin(), roots_.rend(), o);
    // A reverse iterator's base() is one past its element, so next(it).base() is the element
    // itself.
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}
void Scene::attachRoot(SceneObject* o) {
    if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}

// The first match in objects_ order wins. Detached objects are skipped even with includeInactive.
SceneObject* Scene::find(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->destroyed_ || !o->live_ || o->name_ != name) continue;
        if (includeInactive || o->activeInHierarchy_) return o.get();
    }
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->live_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->live_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

SceneObject* Scene::findTemplate(std::string_view name) const {
    for (SceneObject* t : templates_)
        if (t->name_ == name) return t;
    return nullptr;
}

// --- copies --------------------------------------------------------------------------------------

SceneObject* Scene::copyDetached(const SceneObject& original, SceneObject* parent, bool markStatic) {
    // The pairs of the whole tree are gathered before any remapping, because a field may name an
    // object that is copied later.
    std::vector<std::pair<const SceneObject*, SceneObject*>> objs;
    std::vector<std::pair<const Component*, Component*>> comps;
    SceneObject* root = copyTree(original, parent, markStatic, objs, comps);
    remapCopiedReferences(objs, comps);
    return root;
}

// Copies one object, then its children beneath it, and records each pair for the remapping.
// Destroyed objects and components are left out, as are components whose class has no create
// function.
SceneObject* Scene::copyTree(const SceneObject& src, SceneObject* parent, bool markStatic,
                             std::vector<std::pair<const SceneObject*, SceneObject*>>& objs,
                             std::vector<std::pair<const Component*, Component*>>& comps) {
    SceneObject* o = makeObject(src.name_, parent, false);
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->static_ = src.static_ || markStatic;
    o->activeSelf_ = src.activeSelf_;
    o->localPosition_ = src.localPosition_;
    o->localRotation_ = src.localRotation_;
    o->localScale_ = src.localScale_;
    objs.emplace_back(&src, o);
    for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        const ClassInfo& cls = c->classInfo();
        if (!cls.create) continue;
        std::unique_ptr<Component> copy = cls.create();
        // Set before the attach, because componentAttached reads class_ to see whether the
        // component holds references.
        copy->class_ = &cls;
        copy->enabled_ = c->enabled_;
        Component* raw = o->attach(std::move(copy));
        // Covers base class fields too. References copied here still point into the original until
        // remapCopiedReferences runs.
        for (const FieldInfo* f : cls.allFields())
            if (f->copy) f->copy(raw, c.get());
        comps.emplace_back(c.get(), raw);
    }
    for (SceneObject* ch : src.children_)
        if (!ch->destroyed_) copyTree(*ch, o, markStatic, objs, comps);
    return o;
}

// The given position and rotation are in world space. With a parent and neither of them given, the
// copy keeps the original's local values.
SceneObject* Scene::instantiate(const SceneObject* original, SceneObject* parent, const Vec3* position,
                                const Quat* rotation) {
    const bool doomed = underDestroyed(parent, original->name());
    SceneObject* root = copyDetached(*original, parent);
    if (!parent) {
        // Without a parent, local and world are the same, so the original's world placement is
        // taken. An original at local x = 1 under an unrotated, unscaled parent at x = 5 gives a
        // copy at 6, not 1.
        root->localPosition_ = original->position();
        root->localRotation_ = original->rotation();
    }
    if (position) root->localPosition_ = parent ? parent->inverseTransformPoint(*position) : *position;
    // World rotation is parent times local, so local is the parent's inverse times the wanted one;
    // normalising removes rounding drift.
    if (rotation)
        root->localRotation_ = parent ? (parent->rotation().inverse() * *rotation).normalized() : *rotation;
    // The local fields were written directly, so the world transform is marked stale before the
    // awake steps can read it.
    root->worldDirty_ = true;
    root->markWorldDirty();

    // A copy made while the tree is live joins it at once; its awake steps run now.
    std::vector<SceneObject*> sub;
    root->collectSubtree(sub);
    for (SceneObject* o : sub) o->live_ = true;
    if (!parent) roots_.push_back(root);
    root->refreshActive();
    if (doomed) engine_.destroyLater(root, 0);
    return root;
}

// --- phase lists ---------------------------------------------------------------------------------

void Scene::componentStarted(Component* c) {
    uint8_t phases = c->classInfo().phases;
    for (int i = 0; i < kPhases; ++i) {
        // A class with phases 9 (update 1 and gui 8) joins slots 0 and 3.
        if (!(phases & kPhaseBits[i]) || (c->phaseMask_ & kPhaseBits[i])) continue;
        c->phaseMask_ |= kPhaseBits[i];
        phasePending_[i].push_back(c);
    }
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        engine_.queueStart(c);
    }
}

void Scene::componentStopped(Component*) {
    // The component stays in its lists, skipped while not running; compaction drops it if it is gone.
    phaseHoles_ = true;
}

void Scene::mergePhaseLists() {
    for (int i = 0; i < kPhases; ++i) {
        auto& pending = phasePending_[i];
        if (pending.empty()) continue;
        auto& list = phase_[i];
        std::sort(pending.begin(), pending.end(), runsBefore);
        size_t mid = list.size();
        list.insert(list.end(), pending.begin(), pending.end());
        // Both halves must already be sorted by runsBefore. A list with orders 1, 5 and pending 3,
        // 0 becomes 0, 1, 3, 5, without sorting the whole list again.
        std::inplace_merge(list.begin(), list.begin() + long(mid), list.end(), runsBefore);
        pending.clear();
    }
}

// Does nothing unless a component has stopped since the last call. The partition is stable, so the
// survivors keep the order that the next merge relies on.
void Scene::compactPhaseLists() {
    if (!phaseHoles_) return;
    phaseHoles_ = false;
    for (int i = 0; i < kPhases; ++i) {
        auto& list = phase_[i];
        auto keep = [i](Component* c) {
            if (c->running_ && !c->destroyed_) return true;
            // Clearing the bit is what lets componentStarted list the component again if it is
            // enabled later.
            c->phaseMask_ &= uint8_t(~kPhaseBits[i]);
            return false;
        };
        list.erase(std::stable_partition(list.begin(), list.end(), keep), list.end());
    }
}

// --- unload --------------------------------------------------------------------------------------

void Scene::teardown() {
    // The destructor calls this too, so an earlier explicit teardown must not run the callbacks a
    // second time.
    if (tornDown_) return;
    tornDown_ = true;
    // Children before parents, as on deactivation; then every destroy step once.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        SceneObject* o = it->get();
        for (auto& c : o->components_) {
            if (c->running_) {
                // Cleared before the callback, so onDisable already sees the component as stopped.
                c->running_ = false;
                c->onDisable();
            }
        }
    }
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        SceneObject* o = it->get();
        for (auto& c : o->components_) {
            // Only components that had their awake step get onDestroy, and those destroyed earlier
            // do not get it again. Every onDisable has run by now.
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->onDestroy();
            }
        }
        o->destroyed_ = true;
    }
}

// Moves a whole subtree, without freeing anything, to another scene and marks it persistent. The
// objects keep their addresses, so pointers to them stay valid.
void Scene::release(SceneObject* root, Scene& into) {
    std::vector<SceneObject*> sub;
    root->collectSubtree(sub);
    if (root->parent_) root->setParent(nullptr);
    detachRoot(root);
    size_t from = objects_.size();
    for (SceneObject* o : sub) {
        // index_ counts in the object's own scene, so for an object of another scene it would pick
        // a wrong slot here.
        if (o->scene_ != this) continue;
        // The old slot must be read before adopt, which overwrites index_ with the one in the new
        // scene.
        from = std::min(from, o->index_);
        std::unique_ptr<SceneObject> moved = std::move(objects_[o->index_]);
        componentCount_ -= o->components_.size();
        // Taken off this scene's list only; adopt puts these components on the other scene's.
        std::erase_if(referrers_, [o](const Component* c) { return c->object_ == o; });
        into.adopt(std::move(moved));
        o->persistent_ = true;
        for (auto& c : o->components_) {
            for (int i = 0; i < kPhases; ++i) {
                if (!(c->phaseMask_ & kPhaseBits[i])) continue;
                auto& list = phase_[i];
                list.erase(std::remove(list.begin(), list.end(), c.get()), list.end());
                auto& pend = phasePending_[i];
                pend.erase(std::remove(pend.begin(), pend.end(), c.get()), pend.end());
                // With the bit still set, componentStarted below would take the component as
                // listed and the new scene would not run its phases.
                c->phaseMask_ &= uint8_t(~kPhaseBits[i]);
            }
            if (c->running_) into.componentStarted(c.get());
        }
    }
    compactObjects(from);
    ++revision_;
    into.roots_.push_back(root);
}

// --- reclaiming ----------------------------------------------------------------------------------

void Scene::forgetReferences(const Gone& gone) {
    Remapper r;
    r.object = [&gone](SceneObject* o) { return gone.keep(o); };
    r.component = [&gone](Component* c) { return gone.keep(c); };
    size_t w = 0;
    for (Component* c : referrers_) {
        // A doomed referrer is dropped without touching its fields; the others move down over the
        // gaps, so the list is compacted in the same pass.
        if (gone.has(c)) continue;
        for (const FieldInfo* f : c->class_->references) f->remap(c, r);
        referrers_[w++] = c;
    }
    referrers_.resize(w);
    // Roots leave their list when they are destroyed; a template may be destroyed too.
    std::erase_if(templates_, [&gone](const SceneObject* t) { return gone.has(t); });
}

// Frees the given objects with their components, and the single components whose object stays. The
// Gone must describe the same set as the two lists.
void Scene::free(const Gone& gone, const std::vector<SceneObject*>& objects,
                 const std::vector<Component*>& components) {
    // Phase lists drop what they hold as soon as it stops running, except what joined the pending lists
    // in its last frame.
    bool listed = false;
    // Filtering the phase lists means walking all of them, so it is done only when some doomed
    // component still has a phase bit set.
    for (const Component* c : components) listed = listed || c->phaseMask_;
    for (const SceneObject* o : objects)
        for (const auto& c : o->components_) listed = listed || c->phaseMask_;
    if (listed) {
        auto goes = [&gone](const Component* c) { return gone.has(c); };
        for (int i = 0; i < kPhases; ++i) {
            std::erase_if(phase_[i], goes);
            std::erase_if(phasePending_[i], goes);
        }
    }
    for (Component* c : components) {
        SceneObject* o = c->object_;
        if (gone.has(o)) continue;  // freed with its object below
        auto& list = o->components_;
        auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
        if (it == list.end()) continue;
        // Erasing the unique_ptr frees the component, so c must not be used after this.
        list.erase(it);
        --componentCount_;
    }
    size_t from = objects_.size();
    for (SceneObject* o : objects) {
        // index_ and the component count must be read before the reset frees the object.
        from = std::min(from, o->index_);
        componentCount_ -= o->components_.size();
        objects_[o->index_].reset();
    }
    // Runs after the last reset: until then the slots must not shift, or the remaining index_
    // values would no longer match them.
    compactObjects(from);
    ++revision_;
}

}  // namespace nr
