/*
 * Turns enabled colliders and Rigidbodies into Bullet objects and takes them out again. Enabling
 * only attaches state, hooks the object's transform and appends to pending_; flush() then builds
 * the bodies, which claim their colliders, joins the remaining colliders and rebuilds the bodies
 * marked dirty. A collider's mode records what it currently is in Bullet, and join() and leave()
 * are the pair that changes it. Solid colliders under a body own no Bullet object and reach it
 * through markDirty() and rebuild(). Operations on a body go through ready(), which flushes and
 * applies changed fields before handing out the pointer.
 */
#include "platform/physics/bullet/BulletWorld.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorldCore.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr::physics {

namespace {

// Bullet takes a mass of zero to mean an immovable body, so applyFields() raises a mass of 0 or
// less to this.
constexpr float kMinMass = 1e-3f;

// Mirrored objects have negative scales, but a shape needs sizes: (-2, 1, 1) becomes (2, 1, 1).
Vec3 absScale(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Bullet's damping scales the velocity by (1 - d) per second; drag asks for e^-drag per second.
float dampingFor(float drag) {
    // Drag 1 gives a damping of 0.632, so after half a second 0.607 of the speed is left. Zero or
    // negative drag gives none.
    return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f;
}

}  // namespace

// --- registration ------------------------------------------------------------------------------------

void BulletWorld::link(SceneObject* o) {
    // One link per object, counted by its registered colliders and bodies: a Rigidbody with two
    // colliders on the same object gives refs = 3 and a single transform hook.
    auto& l = links_[o];
    if (!l) {
        l = std::make_unique<ObjectLink>();
        l->world = this;
        l->object = o;
        l->previous = o->transformHook();
        o->setTransformHook(l.get());
    }
    ++l->refs;
}

void BulletWorld::unlink(SceneObject* o) {
    auto it = links_.find(o);
    if (it == links_.end()) return;
    if (--it->second->refs > 0) return;
    // The earlier hook is put back only while ours is the installed one; otherwise a hook set
    // later would be thrown away.
    if (o->transformHook() == it->second.get()) o->setTransformHook(it->second->previous);
    links_.erase(it);
}

void BulletWorld::queue(ColliderState& s) {
    // Set even when an entry is already listed: a collider disabled and enabled again before a
    // flush still has its old entry, and the mode makes that entry count again without a
    // duplicate.
    s.mode = ColliderMode::Pending;
    if (!s.queued) {
        s.queued = true;
        pending_.push_back({&s, nullptr});
    }
}

void BulletWorld::queue(BodyState& b) {
    if (!b.queued) {
        b.queued = true;
        pending_.push_back({nullptr, &b});
    }
}

void BulletWorld::markDirty(BodyState& b) {
    if (!b.dirty) {
        b.dirty = true;
        dirtyBodies_.push_back(&b);
    }
}

void BulletWorld::colliderEnabled(Collider& c) {
    if (!c.state_) c.state_ = std::make_unique<ColliderState>(&c);
    ColliderState& s = *c.state_;
    if (s.world && s.world != this) return;
    if (s.world != this) {
        s.world = this;
        link(c.object());
    }
    if (s.mode == ColliderMode::None) queue(s);
}

void BulletWorld::colliderDisabled(Collider& c) {
    if (!c.state_ || c.state_->world != this) return;
    ColliderState& s = *c.state_;
    leave(s);
    s.world = nullptr;
    unlink(c.object());
}

void BulletWorld::colliderDestroyed(Collider& c) {
    ignored_.erase(std::remove_if(ignored_.begin(), ignored_.end(),
                                  [&c](const auto& p) { return p.first == &c || p.second == &c; }),
                   ignored_.end());
}

void BulletWorld::colliderRefresh(Collider& c) {
    if (!c.state_ || c.state_->world != this || c.state_->mode == ColliderMode::None) return;
    ColliderState& s = *c.state_;
    // Leaving and queueing again makes join() fetch a new shape and choose the mode afresh, so a
    // changed isTrigger takes effect too.
    leave(s);
    queue(s);
}

void BulletWorld::bodyEnabled(Rigidbody& rb) {
    if (!rb.state_) rb.state_ = std::make_unique<BodyState>(&rb);
    BodyState& b = *rb.state_;
    if (b.world && b.world != this) return;
    if (b.world != this) {
        b.world = this;
        link(rb.object());
    }
    queue(b);
}

void BulletWorld::bodyDisabled(Rigidbody& rb) {
    if (!rb.state_ || rb.state_->world != this) return;
    BodyState& b = *rb.state_;
    if (b.inWorld) removeBody(b);
    if (b.index >= 0) {
        // The last body takes the freed slot and its index follows: with four bodies and index 1,
        // body 3 moves to slot 1. b.index is reset last because b may itself be the last one.
        bodies_[size_t(b.index)] = bodies_.back();
        bodies_[size_t(b.index)]->index = b.index;
        bodies_.pop_back();
        b.index = -1;
    }
    // Its colliders become static (or join a body further up) at the next flush.
    auto parts = std::move(b.parts);
    // Moved into a local because leave() below erases from the body's own trigger list, which must
    // not be the one being walked.
    auto triggers = std::move(b.triggers);
    b.parts.clear();
    b.triggers.clear();
    for (ColliderState* s : parts) {
        // Released by hand, since leave() would mark the departing body dirty.
        s->body = nullptr;
        s->mode = ColliderMode::None;
        s->childIndex = -1;
        if (s->collider->running()) queue(*s);
    }
    for (ColliderState* s : triggers) {
        leave(*s);
        if (s->collider->running()) queue(*s);
    }
    // The btRigidBody is kept so that its address stays the same, but it must let go of the
    // compound before that is destroyed.
    if (b.body) b.body->setCollisionShape(shapes_.empty());
    b.compound.reset();
    b.world = nullptr;
    unlink(rb.object());
}

BodyState* BulletWorld::owningBody(const Collider& c) const {
    // The search starts at the collider's own object, so the nearest running body wins. A body
    // counts from bodyEnabled() on, even before it is built.
    for (const SceneObject* o = c.object(); o; o = o->parent()) {
        for (auto& up : o->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(up.get());
            if (rb && rb->running() && rb->state_ && rb->state_->world == this) return rb->state_.get();
        }
    }
    return nullptr;
}

btCollisionShape* BulletWorld::shapeFor(ColliderState& s) {
    Collider& c = *s.collider;
    Collider::Shape shape = c.shape(absScale(c.object()->lossyScale()));
    // Written as !(x > 0) so that a NaN size is caught along with zero and negative ones.
    const bool bad = shape.kind == Collider::Shape::Box
                         ? !(shape.halfExtents.x > 0 && shape.halfExtents.y > 0 && shape.halfExtents.z > 0)
                         : !(shape.radius > 0);
    if (bad && !s.reportedShape) {
        s.reportedShape = true;
        logError("physics: collider {} on '{}' has a size of zero or less; using a tiny one", c.className(),
                 c.object()->path());
    }
    return shapes_.get(shape);
}

btTransform BulletWorld::colliderPose(const ColliderState& s) const {
    const SceneObject* o = s.collider->object();
    // A character ignores its object's rotation. The mode decides this, so join() sets it before
    // asking for the pose.
    if (s.mode == ColliderMode::Character)
        return btTransform(btQuaternion::getIdentity(), toBt(o->transformPoint(s.collider->center)));
    return pose(o->rotation(), o->transformPoint(s.collider->center));
}

void BulletWorld::addOwnObject(ColliderState& s, int group, int mask) {
    s.object->setUserIndex(s.mode == ColliderMode::Trigger     ? kKindTrigger
                           : s.mode == ColliderMode::Character ? kKindCharacter
                                                               : kKindStatic);
    s.object->setUserPointer(&s);
    s.object->setFriction(s.collider->friction);
    s.object->setRestitution(s.collider->bounciness);
    // Static colliders are made as btRigidBody, triggers and characters as plain
    // btCollisionObject; Bullet has separate add and remove calls for the two.
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics().addRigidBody(rb, group, mask);
    } else {
        dynamics().addCollisionObject(s.object.get(), group, mask);
    }
    if (s.mode == ColliderMode::Character) {
        s.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Never refreshed by the step; moveOwnObject updates its bounds when it moves.
        s.object->forceActivationState(ISLAND_SLEEPING);
    }
}

void BulletWorld::removeOwnObject(ColliderState& s) {
    if (auto* rb = btRigidBody::upcast(s.object.get()))
        core_->world.removeRigidBody(rb);
    else
        core_->world.removeCollisionObject(s.object.get());
}

void BulletWorld::join(ColliderState& s) {
    Collider& c = *s.collider;
    s.queued = false;
    // The collider may have stopped running while it waited in the queue.
    if (!c.running()) {
        s.mode = ColliderMode::None;
        return;
    }
    dynamics();
    s.key = uint32_t(c.sequence());
    s.shape = shapeFor(s);
    const bool follows = !c.object()->isStatic();
    // The order of the cases matters: a character controller stays a character even under a
    // Rigidbody, and a trigger under a body never becomes part of its solid shape.
    if (dynamic_cast<CharacterController*>(&c)) {
        s.mode = ColliderMode::Character;
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape);
        s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_CHARACTER_OBJECT);
        s.object->setWorldTransform(colliderPose(s));
        addOwnObject(s, kGroupCharacter, kMaskCharacter);
        if (follows) addLoose(s);
    } else if (c.isTrigger) {
        BodyState* body = owningBody(c);
        s.mode = ColliderMode::Trigger;
        s.body = body;
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape);
        s.object->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        s.object->setWorldTransform(colliderPose(s));
        // A trigger under a body is moved along with that body, so it stays off the loose list,
        // which is for colliders that follow their own object.
        if (body) {
            body->triggers.push_back(&s);
            addOwnObject(s, kGroupBodyTrigger, kMaskBodyTrigger);
        } else {
            addOwnObject(s, kGroupTrigger, kMaskTrigger);
            if (follows) addLoose(s);
        }
    } else if (BodyState* body = owningBody(c)) {
        s.mode = ColliderMode::BodyPart;
        s.body = body;
        body->parts.push_back(&s);
        markDirty(*body);
    } else {
        s.mode = ColliderMode::Static;
        // Mass 0 makes the Bullet body static. It has no motion state to read from, so the start
        // pose is given here.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape);
        info.m_startWorldTransform = colliderPose(s);
        s.object = std::make_unique<btRigidBody>(info);
        if (s.moved)
            addOwnObject(s, kGroupMovedStatic, kMaskMovedStatic);
        else
            addOwnObject(s, kGroupStatic, kMaskStatic);
        if (follows) addLoose(s);
    }
    // The position kept is the collider's world centre, not its object's origin. Body parts have
    // no object here and are skipped.
    if (s.object) {
        const btTransform& t = s.object->getWorldTransform();
        s.lastPosition = toNr(t.getOrigin());
        s.lastRotation = c.object()->rotation();
    }
}

void BulletWorld::leave(ColliderState& s) {
    // None and Pending own nothing in Bullet; a leftover queue entry is passed over by flush()
    // once the mode is no longer Pending. s.world is kept, so the caller can queue the collider
    // again.
    switch (s.mode) {
        case ColliderMode::None:
        case ColliderMode::Pending:
            break;
        case ColliderMode::Trigger:
            if (s.body) {
                auto& t = s.body->triggers;
                t.erase(std::remove(t.begin(), t.end(), &s), t.end());
            }
            [[fallthrough]];
        case ColliderMode::Static:
        case ColliderMode::Character:
            removeOwnObject(s);
            s.object.reset();
            break;
        case ColliderMode::BodyPart: {
            auto& p = s.body->parts;
            p.erase(std::remove(p.begin(), p.end(), &s), p.end());
            // Until the rebuild at the next flush, the body's shape still includes this collider.
            markDirty(*s.body);
            break;
        }
    }
    removeLoose(s);
    s.mode = ColliderMode::None;
    s.body = nullptr;
    s.childIndex = -1;
}

void BulletWorld::addLoose(ColliderState& s) {
    if (s.looseIndex >= 0) return;
    s.looseIndex = int(loose_.size());
    loose_.push_back(&s);
}

void BulletWorld::removeLoose(ColliderState& s) {
    if (s.looseIndex < 0) return;
    // Filling the gap with the last entry avoids shifting the rest, so loose_ keeps no particular
    // order.
    loose_[size_t(s.looseIndex)] = loose_.back();
    loose_[size_t(s.looseIndex)]->looseIndex = s.looseIndex;
    loose_.pop_back();
    s.looseIndex = -1;
}

void BulletWorld::flush() {
    // A nested call returns at once, because the outer one is still walking both lists.
    if (flushing_ || (pending_.empty() && dirtyBodies_.empty())) return;
    flushing_ = true;
    // Bodies first claim the colliders of their objects and children, so that those never pass through
    // the static world; then everything joins Bullet in the order it was enabled.
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i].body) build(*pending_[i].body);
    // Indexed because rebuild() can append released children to pending_, which would invalidate
    // iterators; this loop still reaches them.
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (ColliderState* s = pending_[i].collider) {
            s->queued = false;
            // Colliders claimed by a body in the first pass, or disabled since they were queued,
            // are no longer Pending.
            if (s->mode == ColliderMode::Pending && s->world == this) join(*s);
        } else if (pending_[i].body->dirty) {
            rebuild(*pending_[i].body);
        }
    }
    pending_.clear();
    // Catches bodies changed without being queued, for instance by a part that joined or left. A
    // child released here waits for the next flush.
    for (size_t i = 0; i < dirtyBodies_.size(); ++i)
        if (dirtyBodies_[i]->dirty) rebuild(*dirtyBodies_[i]);
    dirtyBodies_.clear();
    flushing_ = false;
}

void BulletWorld::build(BodyState& b) {
    b.queued = false;
    Rigidbody& rb = *b.rb;
    if (!rb.running() || b.world != this) return;
    dynamics();
    if (!b.body) {
        // Mass 1 and the empty shape are placeholders until rebuild() applies the real ones; &b is
        // passed as the motion state.
        btRigidBody::btRigidBodyConstructionInfo info(1, &b, shapes_.empty());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kKindBody);
        b.body->setUserPointer(&b);
    }
    if (b.index < 0) {
        b.index = int(bodies_.size());
        bodies_.push_back(&b);
    }
    // A body enabled again starts from rest, without the motion it had when it was disabled.
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    // Claim the colliders of the object and its children that have no nearer body.
    for (Collider* c : rb.object()->getComponentsInChildren<Collider>()) {
        if (!c->running() || !c->state_ || c->state_->world != this) continue;
        ColliderState& s = *c->state_;
        if (s.mode == ColliderMode::Character || owningBody(*c) != &b || s.body == &b) continue;
        // The collider may already stand in the world as a static one, so it is taken out first
        // and then joined at once as this body's part or trigger.
        leave(s);
        s.mode = ColliderMode::Pending;
        join(s);
    }
    // Needed even when no collider was claimed, because rebuild() is what puts the body into the
    // world.
    markDirty(b);
}

void BulletWorld::rebuild(BodyState& b) {
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    if (!b.body || !rb.running() || b.world != this) return;
    SceneObject* self = rb.object();
    // Children taken away from the body (re-parented elsewhere) stop being part of it.
    for (size_t i = 0; i < b.parts.size();) {
        ColliderState* s = b.parts[i];
        SceneObject* o = s->collider->object();
        if (o == self || o->isChildOf(self)) {
            ++i;
            continue;
        }
        // The next part slides into slot i, so i does not advance.
        b.parts.erase(b.parts.begin() + long(i));
        s->mode = ColliderMode::None;
        s->body = nullptr;
        queue(*s);
    }
    // The offset grows with the object: (0, -0.5, 0) at scale 2 gives (0, -1, 0).
    b.comOffset = scale(self->lossyScale(), rb.centerOfMass);
    b.centerOfMass = rb.centerOfMass;
    const btTransform bodyPose = b.poseFromObject();
    btCollisionShape* shape = shapes_.empty();
    b.compound.reset();
    // A lone collider centred on the body's own object can be used directly. With an offset it
    // needs a compound, because Bullet puts the centre of mass at the shape's origin.
    if (b.parts.size() == 1 && b.parts[0]->collider->object() == self &&
        b.parts[0]->collider->center == Vec3{} && b.comOffset == Vec3{}) {
        shape = b.parts[0]->shape;
        b.parts[0]->childIndex = 0;
    } else if (!b.parts.empty()) {
        // From nine parts on, the compound gets Bullet's bounding tree over its children.
        b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 8, int(b.parts.size()));
        const btTransform toBody = bodyPose.inverse();
        for (size_t i = 0; i < b.parts.size(); ++i) {
            // Children are placed relative to the centre of mass: if that lies 0.5 below the
            // object's origin, a collider centred on the origin sits at (0, 0.5, 0).
            b.compound->addChildShape(toBody * colliderPose(*b.parts[i]), b.parts[i]->shape);
            b.parts[i]->childIndex = int(i);
        }
        shape = b.compound.get();
    }
    // Adding the body again gives it bounds and pairs for the new shape. This also clears inWorld,
    // which keeps applyFields() from adding it a second time.
    if (b.inWorld) removeBody(b);
    b.body->setCollisionShape(shape);
    if (!b.parts.empty()) {
        // A Bullet body has a single friction and bounciness, so the first part's values hold for
        // all parts.
        b.body->setFriction(b.parts[0]->collider->friction);
        b.body->setRestitution(b.parts[0]->collider->bounciness);
    }
    b.body->setWorldTransform(bodyPose);
    // Bullet computes the pose it reports to the motion state from this transform; a stale one
    // would send the object back to its old place.
    b.body->setInterpolationWorldTransform(bodyPose);
    applyFields(b, true);
    addBody(b);
    moveTriggersOf(b);
}

void BulletWorld::updateChildPoses(BodyState& b) {
    // With no compound there are no child poses to change, so the shape has to be chosen again by
    // rebuild().
    if (!b.compound) {
        markDirty(b);
        return;
    }
    const btTransform toBody = b.poseFromObject().inverse();
    // The last argument has the compound's bounds recomputed once, after the final child, instead
    // of for every child.
    for (size_t i = 0; i < b.parts.size(); ++i)
        b.compound->updateChildTransform(int(i), toBody * colliderPose(*b.parts[i]), i + 1 == b.parts.size());
    if (b.inWorld) dynamics().updateSingleAabb(b.body.get());
}

void BulletWorld::addBody(BodyState& b) {
    // The group is fixed when the body is added, so b.kinematic must already hold the new value.
    if (b.kinematic)
        dynamics().addRigidBody(b.body.get(), kGroupKinematic, kMaskKinematic);
    else
        dynamics().addRigidBody(b.body.get(), kGroupDynamic, kMaskDynamic);
    if (!b.useGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void BulletWorld::removeBody(BodyState& b) {
    core_->world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void BulletWorld::applyFields(BodyState& b, bool force) {
    const Rigidbody& rb = *b.rb;
    const float mass = std::max(float(rb.mass), kMinMass);
    const int constraints = rb.constraints | (rb.freezeRotation ? kFreezeRotation : 0);
    // ready() comes through here on each call, so unchanged fields must cost no more than these
    // comparisons.
    if (!force && mass == b.mass && rb.isKinematic == b.kinematic && rb.drag == b.drag &&
        rb.angularDrag == b.angularDrag && rb.useGravity == b.useGravity && constraints == b.constraints &&
        rb.centerOfMass == b.centerOfMass)
        return;
    btRigidBody& body = *b.body;
    if (!force && rb.centerOfMass != b.centerOfMass) {
        markDirty(b);  // rebuilt at the next flush, which applies the rest
        return;
    }
    const bool kinematicChanged = rb.isKinematic != b.kinematic;
    // Switching between kinematic and dynamic changes the filter group, so the body leaves the
    // world first and returns once b.kinematic is updated below.
    const bool readd = b.inWorld && kinematicChanged;
    if (readd) removeBody(b);
    if (force || mass != b.mass || kinematicChanged) {
        if (rb.isKinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            // Bullet skips sleeping bodies when it reads kinematic poses, so this one must stay
            // awake.
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            // The empty shape has no extent to take an inertia from, so each axis gets a tenth of
            // the mass: 1 for a mass of 10.
            if (b.parts.empty())
                inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
            else
                body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(mass, inertia);
            // Forced, because Bullet's plain setter does not leave DISABLE_DEACTIVATION, the state
            // set while the body was kinematic.
            if (kinematicChanged) body.forceActivationState(ACTIVE_TAG);
        }
        body.updateInertiaTensor();
        if (kinematicChanged) {
            // Either way it starts from rest where its object stands.
            restAt(body, b.poseFromObject());
        }
    }
    body.setDamping(dampingFor(rb.drag), dampingFor(rb.angularDrag));
    if (rb.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(toBt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // A factor of 0 cancels movement along that world axis, and 1 leaves it free.
    body.setLinearFactor(btVector3(constraints & kFreezePositionX ? 0 : 1,
                                   constraints & kFreezePositionY ? 0 : 1,
                                   constraints & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(constraints & kFreezeRotationX ? 0 : 1,
                                    constraints & kFreezeRotationY ? 0 : 1,
                                    constraints & kFreezeRotationZ ? 0 : 1));
    b.mass = mass;
    b.kinematic = rb.isKinematic;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.useGravity = rb.useGravity;
    b.constraints = constraints;
    if (readd) addBody(b);
    // A sleeping body would not respond to its new fields until something else woke it.
    if (!b.kinematic && b.inWorld) body.activate(true);
}

btRigidBody* BulletWorld::ready(Rigidbody& rb) {
    if (!rb.state_ || rb.state_->world != this) return nullptr;
    BodyState& b = *rb.state_;
    // Any pending entry is reason enough to flush, since a queued collider may belong to this
    // body.
    if (b.queued || b.dirty || !pending_.empty()) flush();
    if (!b.body || !b.inWorld) return nullptr;
    applyFields(b, false);
    // A changed centre of mass only marks the body dirty in applyFields(), so a second flush is
    // needed before the caller uses it.
    if (b.dirty) flush();
    return b.body.get();
}

btRigidBody* BulletWorld::liveBody(const Rigidbody& rb) {
    BulletWorld* w = worldOf(rb);
    return w ? w->ready(const_cast<Rigidbody&>(rb)) : nullptr;
}

btRigidBody* BulletWorld::anyBody(Rigidbody& rb) {
    // Called for its effect of building and updating the body; its result is ignored because a
    // disabled body must still be returned.
    if (BulletWorld* w = worldOf(rb)) w->ready(rb);
    return rb.state_ ? rb.state_->body.get() : nullptr;
}

BulletWorld* BulletWorld::worldOf(const Rigidbody& rb) {
    return rb.state_ ? rb.state_->world : nullptr;
}
BulletWorld* BulletWorld::worldOf(const Collider& c) {
    return c.state_ ? c.state_->world : nullptr;
}
ColliderState* BulletWorld::stateOf(const Collider& c) {
    return c.state_.get();
}

}  // namespace nr::physics
