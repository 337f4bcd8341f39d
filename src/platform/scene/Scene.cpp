#include "platform/scene/Scene.h"

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace nr {

namespace {
constexpr uint8_t kPhaseBits[4] = {kPhaseUpdate, kPhaseLate, kPhaseFixed, kPhaseGui};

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
    teardown();
    physics_.reset();
}

uint64_t Scene::nextSequence() {
    static uint64_t counter = 0;  // global, so copies and persistent objects stay ordered across scenes
    return ++counter;
}

void Scene::setPhysics(std::unique_ptr<PhysicsWorld> p) {
    physics_ = std::move(p);
}

SceneObject* Scene::makeObject(std::string name, SceneObject* parent, bool live) {
    auto o = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* raw = o.get();
    raw->sequence_ = nextSequence();
    raw->live_ = live;
    objects_.push_back(std::move(o));
    raw->parent_ = parent;
    if (parent)
        parent->children_.push_back(raw);
    else if (live)
        roots_.push_back(raw);
    return raw;
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    SceneObject* o = makeObject(std::move(name), parent, true);
    o->refreshActive();
    return o;
}

SceneObject* Scene::createDetached(std::string name, SceneObject* parent) {
    return makeObject(std::move(name), parent, false);
}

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
    auto it = std::find(roots_.begin(), roots_.end(), o);
    if (it != roots_.end()) roots_.erase(it);
}
void Scene::attachRoot(SceneObject* o) {
    if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}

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
    std::vector<std::pair<const SceneObject*, SceneObject*>> objs;
    std::vector<std::pair<const Component*, Component*>> comps;
    SceneObject* root = copyTree(original, parent, markStatic, objs, comps);
    remapCopiedReferences(objs, comps);
    return root;
}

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
        copy->class_ = &cls;
        copy->enabled_ = c->enabled_;
        Component* raw = o->attach(std::move(copy));
        for (const FieldInfo* f : cls.allFields())
            if (f->copy) f->copy(raw, c.get());
        comps.emplace_back(c.get(), raw);
    }
    for (SceneObject* ch : src.children_)
        if (!ch->destroyed_) copyTree(*ch, o, markStatic, objs, comps);
    return o;
}

SceneObject* Scene::instantiate(const SceneObject* original, SceneObject* parent, const Vec3* position,
                                const Quat* rotation) {
    SceneObject* root = copyDetached(*original, parent);
    if (!parent) {
        root->localPosition_ = original->position();
        root->localRotation_ = original->rotation();
    }
    if (position) root->localPosition_ = parent ? parent->inverseTransformPoint(*position) : *position;
    if (rotation)
        root->localRotation_ = parent ? (parent->rotation().inverse() * *rotation).normalized() : *rotation;
    root->worldDirty_ = true;
    root->markWorldDirty();

    // A copy made while the tree is live joins it at once; its awake steps run now.
    std::vector<SceneObject*> sub;
    root->collectSubtree(sub);
    for (SceneObject* o : sub) o->live_ = true;
    if (!parent) roots_.push_back(root);
    root->refreshActive();
    return root;
}

// --- phase lists ---------------------------------------------------------------------------------

void Scene::componentStarted(Component* c) {
    uint8_t phases = c->classInfo().phases;
    for (int i = 0; i < kPhases; ++i) {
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
        std::inplace_merge(list.begin(), list.begin() + long(mid), list.end(), runsBefore);
        pending.clear();
    }
}

void Scene::compactPhaseLists() {
    if (!phaseHoles_) return;
    phaseHoles_ = false;
    for (int i = 0; i < kPhases; ++i) {
        auto& list = phase_[i];
        auto keep = [i](Component* c) {
            if (c->running_ && !c->destroyed_) return true;
            c->phaseMask_ &= uint8_t(~kPhaseBits[i]);
            return false;
        };
        list.erase(std::stable_partition(list.begin(), list.end(), keep), list.end());
    }
}

// --- unload --------------------------------------------------------------------------------------

void Scene::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    // Children before parents, as on deactivation; then every destroy step once.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        SceneObject* o = it->get();
        for (auto& c : o->components_) {
            if (c->running_) {
                c->running_ = false;
                c->onDisable();
            }
        }
    }
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        SceneObject* o = it->get();
        for (auto& c : o->components_) {
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->onDestroy();
            }
        }
        o->destroyed_ = true;
    }
}

void Scene::release(SceneObject* root, Scene& into) {
    std::vector<SceneObject*> sub;
    root->collectSubtree(sub);
    if (root->parent_) root->setParent(nullptr);
    detachRoot(root);
    for (SceneObject* o : sub) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
        if (it == objects_.end()) continue;
        into.objects_.push_back(std::move(*it));
        objects_.erase(it);
        o->scene_ = &into;
        o->persistent_ = true;
        for (auto& c : o->components_) {
            for (int i = 0; i < kPhases; ++i) {
                if (!(c->phaseMask_ & kPhaseBits[i])) continue;
                auto& list = phase_[i];
                list.erase(std::remove(list.begin(), list.end(), c.get()), list.end());
                auto& pend = phasePending_[i];
                pend.erase(std::remove(pend.begin(), pend.end(), c.get()), pend.end());
                c->phaseMask_ &= uint8_t(~kPhaseBits[i]);
            }
            if (c->running_) into.componentStarted(c.get());
        }
    }
    into.roots_.push_back(root);
}

}  // namespace nr
