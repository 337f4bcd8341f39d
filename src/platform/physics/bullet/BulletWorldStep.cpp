/*
 * Advances the world one step and turns what touched into trigger and collision events for
 * behaviours. During stepSimulation, Bullet's callbacks fill touching_ with trigger overlaps and
 * contactEvents_ with new contacts. After it, step() compares touching_ with inside_, the overlaps
 * of the step before, to queue enter, stay and exit events. Nothing reaches a behaviour until
 * dispatchEvents() empties both queues, so game code does not run inside Bullet's step. The ignore
 * list is consulted while pairs are being tested.
 */
#include "platform/physics/bullet/BulletWorld.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorldCore.h"
#include "platform/physics/bullet/ShapeTests.h"
#include "platform/physics/bullet/ShapeWalk.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>

namespace nr::physics {

namespace {
// Bullet has one contact hook for the process: installed by the first world, it hands on what is not ours.
ContactStartedCallback gPreviousContactStarted = nullptr;
bool gContactHookInstalled = false;
}  // namespace

// --- stepping ----------------------------------------------------------------------------------------

void BulletWorld::step(float dt) {
    flush();
    if (!core_) return;
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->inWorld) applyFields(*bodies_[i], false);
    flush();
    followTransforms();
    // Must be emptied before the simulation, which refills it through nearCallback() and
    // testTriggerPair().
    touching_.clear();
    // With the fixed step equal to dt and at most one substep, Bullet simulates the whole of dt at
    // once and leaves no remainder to interpolate.
    core_->world.stepSimulation(dt, 1, dt);

    // Sorting serves both the duplicate removal, which compares neighbours only, and the merge
    // below.
    std::sort(touching_.begin(), touching_.end());
    touching_.erase(std::unique(touching_.begin(), touching_.end(),
                                [](const TriggerPair& a, const TriggerPair& b) { return a.key == b.key; }),
                    touching_.end());
    // Both lists are sorted: one merge finds the pairs that came, stayed and went.
    auto was = inside_.begin(), is = touching_.begin();
    // With keys {3, 7} before and {7, 9} now, 3 is smaller and exits, 7 matches and stays, then
    // the old list is used up and 9 enters.
    while (was != inside_.end() || is != touching_.end()) {
        if (is == touching_.end() || (was != inside_.end() && was->key < is->key)) {
            triggerEvents_.push_back({Phase::Exit, was->trigger, was->other});
            ++was;
        } else if (was == inside_.end() || is->key < was->key) {
            triggerEvents_.push_back({Phase::Enter, is->trigger, is->other});
            ++is;
        } else {
            triggerEvents_.push_back({Phase::Stay, is->trigger, is->other});
            ++was, ++is;
        }
    }
    // This step's sorted set becomes the next step's "before". It holds raw ColliderState
    // pointers, so an entry must be gone before its state is freed.
    inside_.swap(touching_);
}

// Sorts each broadphase pair into one of three paths. A trigger and a solid get only an overlap
// test, so they make no contact manifold and no push; ignored objects are dropped; the rest go to
// Bullet's own handling.
void BulletWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    BulletWorld* w = static_cast<WorldDispatcher&>(dispatcher).owner;
    const bool ta = a->getUserIndex() == kKindTrigger, tb = b->getUserIndex() == kKindTrigger;
    if (ta || tb) {
        if (ta != tb) w->testTriggerPair(ta ? a : b, ta ? b : a);
        return;
    }
    if (!w->ignored_.empty() && w->ignoredObjects(a, b)) {
        // A pair that was already colliding when it became ignored still owns an algorithm, and
        // through it old contacts the solver would keep using. The destructor is called by hand
        // because the memory goes back to the dispatcher's pool, and the null pointer lets Bullet
        // make a new algorithm if the pair collides again.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void BulletWorld::testTriggerPair(const btCollisionObject* trigger, const btCollisionObject* other) {
    auto* t = static_cast<ColliderState*>(trigger->getUserPointer());
    // Never the body the trigger moves with, nor a collider of its own object.
    const int kind = other->getUserIndex();
    if (kind == kKindBody) {
        if (static_cast<BodyState*>(other->getUserPointer()) == t->body) return;
    } else if (kind == kKindStatic || kind == kKindCharacter) {
        if (static_cast<ColliderState*>(other->getUserPointer())->collider->object() == t->collider->object())
            return;
    } else {
        return;
    }
    const btCollisionShape* ts = trigger->getCollisionShape();
    const btTransform& tt = trigger->getWorldTransform();
    // A body may carry several colliders, and each one that overlaps gets its own pair.
    forEachCollider(other, [&](ColliderState* o, const btCollisionShape* shape, const btTransform& pose) {
        if (!ignored_.empty() && isIgnored(t->collider, o->collider)) return;
        // The trigger's key fills the upper 32 bits and the other collider's the lower: keys 2 and
        // 5 give 8589934597. The cast must come before the shift, or the upper half would be lost.
        // Repeats of a pair share a key, so step() can merge them.
        if (shapesOverlap(ts, tt, shape, pose)) touching_.push_back({uint64_t(t->key) << 32 | o->key, t, o});
    });
}

void BulletWorld::hookContacts() {
    // A second installation would save contactStarted() as its own predecessor, and a foreign
    // manifold would then make it call itself without end.
    if (gContactHookInstalled) return;
    gContactHookInstalled = true;
    gPreviousContactStarted = gContactStartedCallback;
    gContactStartedCallback = &BulletWorld::contactStarted;
}

// Bullet calls this when a manifold gains its first point. The kinds are checked before the casts
// because they tell what a user pointer refers to: a BodyState for a body, a ColliderState
// otherwise.
void BulletWorld::contactStarted(btPersistentManifold* const& manifold) {
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (isOurKind(a->getUserIndex()) && isOurKind(b->getUserIndex())) {
        BulletWorld* w = a->getUserIndex() == kKindBody
                             ? static_cast<BodyState*>(a->getUserPointer())->world
                             : static_cast<ColliderState*>(a->getUserPointer())->world;
        if (w) w->recordContact(manifold);
    } else if (gPreviousContactStarted) {
        gPreviousContactStarted(manifold);
    }
}

void BulletWorld::recordContact(btPersistentManifold* manifold) {
    if (manifold->getNumContacts() <= 0) return;
    const btManifoldPoint& p = manifold->getContactPoint(manifold->getNumContacts() - 1);
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    ColliderState* sa = colliderAt(a, p.m_index0);
    ColliderState* sb = colliderAt(b, p.m_index1);
    if (!sa || !sb) return;
    const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
    // Velocities are read here, before the solver has changed them for this contact, so the event
    // carries the speed of approach and not that of the rebound.
    contactEvents_.push_back(
        {sa, sb, toNr(point), toNr(p.m_normalWorldOnB), velocityOf(a, sa, point), velocityOf(b, sb, point)});
}

// For a moving body this includes spin: turning at (0, 0, 2) with the point 1 along x from the
// centre of mass adds (0, 2, 0). Characters report their controller's velocity, and everything
// else counts as still.
Vec3 BulletWorld::velocityOf(const btCollisionObject* o, const ColliderState* s,
                             const btVector3& point) const {
    if (const btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticObject())
        return toNr(rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition()));
    if (s->mode == ColliderMode::Character)
        return static_cast<const CharacterController*>(s->collider)->velocity();
    return {};
}

// The size is read again on each pass, so a component added by a handler is reached too if it is
// running.
void BulletWorld::deliver(SceneObject* o, Phase phase, Collider* other) {
    // Index loop: a behaviour may add components to its object.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (!c->running()) continue;
        switch (phase) {
            case Phase::Enter:
                c->onTriggerEnter(other);
                break;
            case Phase::Stay:
                c->onTriggerStay(other);
                break;
            case Phase::Exit:
                c->onTriggerExit(other);
                break;
        }
    }
}

void BulletWorld::deliver(SceneObject* o, const Collision& collision) {
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (c->running()) c->onCollisionEnter(collision);
    }
}

// Trigger events go out before contacts. Both loops use an index and copy the event, so a handler
// that queues another cannot leave them with a dangling reference, and the new event is delivered
// in the same pass.
void BulletWorld::dispatchEvents() {
    // Each side's behaviours hear it, and those of the body the side moves with, when that is another object.
    auto bodyObject = [](const ColliderState* s, const SceneObject* self) -> SceneObject* {
        if (!s->body || !s->body->rb) return nullptr;
        SceneObject* o = s->body->rb->object();
        // Null when the collider sits on the body's own object, which would otherwise hear the
        // event twice.
        return o == self ? nullptr : o;
    };
    for (size_t i = 0; i < triggerEvents_.size(); ++i) {
        const TriggerEvent e = triggerEvents_[i];
        Collider* t = e.trigger->collider;
        Collider* o = e.other->collider;
        deliver(t->object(), e.phase, o);
        if (SceneObject* ob = bodyObject(e.trigger, t->object())) deliver(ob, e.phase, o);
        deliver(o->object(), e.phase, t);
        if (SceneObject* ob = bodyObject(e.other, o->object())) deliver(ob, e.phase, t);
    }
    triggerEvents_.clear();
    for (size_t i = 0; i < contactEvents_.size(); ++i) {
        const ContactEvent e = contactEvents_[i];
        Collider* ca = e.a->collider;
        Collider* cb = e.b->collider;
        // Each side gets the normal pointing towards itself and the other's velocity relative to
        // its own. If A falls at (0, -5, 0) onto a still B, A is told (0, 5, 0) and B (0, -5, 0).
        const Collision toA{cb->object(), cb, e.point, e.normalOnB, e.velocityB - e.velocityA};
        const Collision toB{ca->object(), ca, e.point, -e.normalOnB, e.velocityA - e.velocityB};
        deliver(ca->object(), toA);
        if (SceneObject* ob = bodyObject(e.a, ca->object())) deliver(ob, toA);
        deliver(cb->object(), toB);
        if (SceneObject* ob = bodyObject(e.b, cb->object())) deliver(ob, toB);
    }
    contactEvents_.clear();
}

// --- ignoring ----------------------------------------------------------------------------------------

void BulletWorld::setIgnored(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    // Pairs are stored with the lower address first, so (a, b) and (b, a) are one entry, and
    // isIgnored() must swap in the same way to find it.
    if (b < a) std::swap(a, b);
    auto it = std::find(ignored_.begin(), ignored_.end(), std::pair<const Collider*, const Collider*>(a, b));
    if (ignore && it == ignored_.end()) ignored_.emplace_back(a, b);
    if (!ignore && it != ignored_.end()) ignored_.erase(it);
}

bool BulletWorld::isIgnored(const Collider* a, const Collider* b) const {
    if (b < a) std::swap(a, b);
    return std::find(ignored_.begin(), ignored_.end(), std::pair<const Collider*, const Collider*>(a, b)) !=
           ignored_.end();
}

const btCollisionObject* BulletWorld::collisionObjectOf(const ColliderState& s) const {
    // A body part is represented in Bullet by its body's object, shared with the body's other
    // parts.
    if (s.mode == ColliderMode::BodyPart) return s.body->body.get();
    return s.object.get();
}

// Matches whole Bullet objects in either order, so one ignored pair of body parts stops contact
// between their two bodies. Triggers are matched per collider, through isIgnored().
bool BulletWorld::ignoredObjects(const btCollisionObject* a, const btCollisionObject* b) const {
    for (const auto& [ca, cb] : ignored_) {
        // A collider without state has no Bullet object to compare.
        if (!ca->state_ || !cb->state_) continue;
        const btCollisionObject* oa = collisionObjectOf(*ca->state_);
        const btCollisionObject* ob = collisionObjectOf(*cb->state_);
        if ((oa == a && ob == b) || (oa == b && ob == a)) return true;
    }
    return false;
}

}  // namespace nr::physics
