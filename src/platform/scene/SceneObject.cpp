/*
 * Maintains a tree of nodes, tracking for each one whether it is active, where it sits in the
 * world and which of its components run. The local pose is the stored truth; the world pose is a
 * cache that setters mark dirty down the subtree and getters rebuild through the parent chain on
 * demand. Switching or re-parenting a live node ends in refreshActive, which compares each cached
 * active flag with its new value and wakes, enables or disables components to match. Parent and
 * child links are plain pointers, while components are owned by their node.
 */
#include "platform/scene/SceneObject.h"

#include "platform/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

SceneObject::SceneObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

// --- activation ----------------------------------------------------------------------------------

void SceneObject::setActive(bool active) {
    // Before the node is live only the flag is recorded, and no lifecycle step runs.
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_) refreshActive();
}

// Pre-order: a parent precedes its descendants. refreshActive depends on this to read an updated
// parent flag and, walking backwards, to reach children first.
void SceneObject::collectSubtree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (SceneObject* c : children_) c->collectSubtree(out);
}

// Recomputes "active in hierarchy" for this subtree and runs the lifecycle steps that follow from it:
// parents are woken and enabled before children, children are disabled before parents. The subtree is
// snapshotted first, so steps that change the tree cannot upset the walk.
void SceneObject::refreshActive() {
    std::vector<SceneObject*> nodes;
    collectSubtree(nodes);
    // All flags of the subtree are settled before the first callback runs, so a callback that asks
    // about a node whose turn has not come already sees its new state.
    std::vector<SceneObject*> turnedOn, turnedOff;
    for (SceneObject* o : nodes) {
        // The parent's flag was updated earlier in this loop. With A switched off above B, A turns
        // false and B follows, although B's own activeSelf_ stays true.
        bool now =
            o->live_ && !o->destroyed_ && o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        (now ? turnedOn : turnedOff).push_back(o);
    }
    for (auto it = turnedOff.rbegin(); it != turnedOff.rend(); ++it) {
        SceneObject* o = *it;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->running_) {
                // Cleared before the callback, so a nested switch made inside onDisable finds the
                // component already stopped.
                c->running_ = false;
                o->scene_->componentStopped(c);
                c->onDisable();
            }
            // Outside the test above: a disabled component may still have routines, and they stop
            // with the object too.
            c->stopAllCoroutines();
        }
    }
    for (SceneObject* o : turnedOn) {
        if (!o->activeInHierarchy_) continue;  // switched off again by an earlier step
        // Index loop: a step may add components to its own object.
        for (size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i) {
            // Stays valid if a step adds components: a growing vector moves the owning pointers,
            // not the components.
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            // awake runs once per component, even a disabled one. Components added to this object
            // by an earlier step were already woken by addComponent and are passed over here.
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            // Everything is tested again because awake may have disabled or destroyed the
            // component or switched the object. The running_ test prevents a second onEnable when
            // a nested refresh has started it.
            if (c->enabled_ && !c->running_ && o->activeInHierarchy_ && !c->destroyed_) {
                c->running_ = true;
                o->scene_->componentStarted(c);
                c->onEnable();
            }
        }
    }
}

// --- hierarchy -----------------------------------------------------------------------------------

void SceneObject::setParent(SceneObject* parent, bool worldPositionStays) {
    // Putting a node under itself or its own descendant would close a loop, and the walks up the
    // parent chain would never end.
    if (destroyed_ || parent == parent_ || parent == this || (parent && parent->isChildOf(this))) return;
    if (parent && parent->destroyed_) {
        // It is freed soon, and its children with it.
        logError("setParent: '{}' is destroyed; '{}' stays where it is", parent->path(), path());
        return;
    }
    // Read before the links change; a dirty cache would otherwise be rebuilt against the new
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else if (live_) {
        scene_->detachRoot(this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (live_) {
        scene_->attachRoot(this);
    }
    // Solves for the local pose that gives the old world pose under the new parent. With an
    // unrotated parent at x = 10 and scale 2, world x = 14 becomes local 2 and world scale 2
    // becomes local 1. On an axis where the parent's scale is 0, the world scale is taken as it
    // is.
    if (worldPositionStays) {
        Quat pr = parent_ ? parent_->rotation() : Quat{};
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        localRotation_ = (pr.inverse() * wr).normalized();
        localPosition_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    markWorldDirty();
    // The new parent may differ in activity, so the subtree can switch on or off here; if nothing
    // differs, no callback runs.
    if (live_) refreshActive();
}

SceneObject* SceneObject::child(int i) const {
    if (i < 0 || i >= int(children_.size())) return nullptr;
    return children_[size_t(i)];
}

// Siblings may share a name, so a failed path under one match moves on to the next: "a/b" finds b
// under the second "a" when the first has none. Destroyed children are skipped with all below
// them.
SceneObject* SceneObject::findChild(std::string_view name) const {
    size_t slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (SceneObject* c : children_) {
        if (c->destroyed_ || c->name_ != head) continue;
        if (slash == std::string_view::npos) return c;
        if (SceneObject* d = c->findChild(name.substr(slash + 1))) return d;
    }
    return nullptr;
}

// Depth comes before breadth: a match deep under the first child wins over the second child
// itself.
SceneObject* SceneObject::findDescendant(std::string_view name) const {
    for (SceneObject* c : children_) {
        if (c->destroyed_) continue;
        if (c->name_ == name) return c;
        if (SceneObject* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

// A root reports 0 whatever its place among the roots.
int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// --- transform -----------------------------------------------------------------------------------

void SceneObject::markWorldDirty() {
    // updateWorld cleans parents before children, so below a dirty node there is normally nothing
    // left to mark. Repeated writes without a read in between therefore cost one look at the
    // direct children.
    if (worldDirty_) {
        // Descendants of a dirty node are dirty already, except right after a re-parent: walk anyway
        // when a child is clean.
        bool allDirty = true;
        for (SceneObject* c : children_) allDirty = allDirty && c->worldDirty_;
        if (allDirty) return;
    }
    worldDirty_ = true;
    for (SceneObject* c : children_) c->markWorldDirty();
}

// Climbs to the nearest clean ancestor and computes downwards from there. Even const getters write
// these caches.
void SceneObject::updateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        parent_->updateWorld();
        worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
        worldScale_ = scale(parent_->worldScale_, localScale_);
        // The local offset is scaled, then rotated, then added: an unrotated parent at x = 10 with
        // scale 2 puts local x = 3 at world 16.
        worldPosition_ =
            parent_->worldPosition_ + parent_->worldRotation_ * scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

Vec3 SceneObject::position() const {
    updateWorld();
    return worldPosition_;
}
Quat SceneObject::rotation() const {
    updateWorld();
    return worldRotation_;
}
Vec3 SceneObject::lossyScale() const {
    updateWorld();
    return worldScale_;
}

namespace {
// A NaN or infinity let in here would spread through the world cache to every descendant.
bool finiteOrReport(const SceneObject& o, Vec3 p) {
    if (p.finite()) return true;
    logError("transform: refused a non-finite position for '{}'", o.path());
    return false;
}
bool finiteOrReport(const SceneObject& o, Quat q) {
    if (q.finite()) return true;
    logError("transform: refused a non-finite rotation for '{}'", o.path());
    return false;
}
}  // namespace

void SceneObject::setLocalPosition(Vec3 p) {
    if (!finiteOrReport(*this, p)) return;
    localPosition_ = p;
    markWorldDirty();
    // Called after the marking, so a hook that reads the world pose gets the new one.
    if (hook_) hook_->transformWritten();
}
void SceneObject::setLocalRotation(Quat q) {
    if (!finiteOrReport(*this, q)) return;
    localRotation_ = q.normalized();
    markWorldDirty();
    if (hook_) hook_->transformWritten();
}
// The hook concerns position and rotation only, so a scale write does not call it.
void SceneObject::setLocalScale(Vec3 s) {
    if (!finiteOrReport(*this, s)) return;
    localScale_ = s;
    markWorldDirty();
}

void SceneObject::setPosition(Vec3 p) {
    if (!finiteOrReport(*this, p)) return;
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markWorldDirty();
    if (hook_) hook_->transformWritten();
}
void SceneObject::setRotation(Quat q) {
    if (!finiteOrReport(*this, q)) return;
    // Removes the parent's rotation from the left: under a parent turned 90 degrees about an axis,
    // a world turn of 120 about the same axis is stored as 30.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    markWorldDirty();
    if (hook_) hook_->transformWritten();
}
void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    // Both values are checked before either is stored, so a bad rotation cannot leave a
    // half-applied pose. The hook then hears one write, not two.
    if (!finiteOrReport(*this, p) || !finiteOrReport(*this, q)) return;
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    markWorldDirty();
    if (hook_) hook_->transformWritten();
}
// Leaves the hook out, as it would hand the physics result back as a teleport. Non-finite values
// are dropped without a message.
void SceneObject::setWorldPoseFromPhysics(Vec3 p, Quat q) {
    if (!p.finite() || !q.finite()) return;
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    markWorldDirty();
}

// In Self space the offset is rotated but not scaled, so its length is in world units.
void SceneObject::translate(Vec3 d, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}
// Multiplying on the right turns about the object's own axes, on the left about the world's.
void SceneObject::rotate(Vec3 e, Space space) {
    Quat r = Quat::euler(e);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}
void SceneObject::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, and the rotation is kept.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}
Vec3 SceneObject::transformPoint(Vec3 local) const {
    updateWorld();
    return worldPosition_ + worldRotation_ * scale(worldScale_, local);
}
// Undoes transformPoint in reverse order: position, rotation, scale. An axis with zero scale is
// left undivided to avoid infinities, so that axis does not round-trip.
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    updateWorld();
    Vec3 d = worldRotation_.inverse() * (world - worldPosition_);
    return {worldScale_.x != 0 ? d.x / worldScale_.x : d.x, worldScale_.y != 0 ? d.y / worldScale_.y : d.y,
            worldScale_.z != 0 ? d.z / worldScale_.z : d.z};
}
Mat4 SceneObject::worldMatrix() const {
    updateWorld();
    return Mat4::trs(worldPosition_, worldRotation_, worldScale_);
}

// --- components ----------------------------------------------------------------------------------

Component* SceneObject::getComponent(const ClassInfo& cls) const {
    for (auto& c : components_)
        if (!c->destroyed_ && cls.isInstance(c.get())) return c.get();
    return nullptr;
}

// Takes ownership; the returned pointer is borrowed. Owner and sequence are set before the scene
// is told of the component.
Component* SceneObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->sequence_ = scene_->nextSequence();
    components_.push_back(std::move(c));
    scene_->componentAttached(raw);
    return raw;
}

Component* SceneObject::addComponent(const ClassInfo& cls) {
    if (!cls.create) {
        logError("addComponent: class '{}' cannot be created", cls.name);
        return nullptr;
    }
    std::unique_ptr<Component> c = cls.create();
    // The component keeps this address, so the ClassInfo must outlive it.
    c->class_ = &cls;
    Component* raw = attach(std::move(c));
    // On an inactive or not yet live object, awake and onEnable wait until refreshActive turns the
    // object on.
    if (live_ && activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        if (raw->enabled_ && activeInHierarchy_ && !raw->destroyed_) {
            raw->running_ = true;
            scene_->componentStarted(raw);
            raw->onEnable();
        }
    }
    return raw;
}

}  // namespace nr
