#include "platform/physics/bullet/BulletWorld.h"

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletWorldCore.h"
#include "platform/physics/bullet/CharacterMotor.h"
#include "platform/scene/Gone.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

namespace nr {

std::unique_ptr<PhysicsWorld> PhysicsWorld::create(Scene& scene) {
    return std::make_unique<physics::BulletWorld>(scene);
}

namespace physics {

BulletWorld::BulletWorld(Scene& scene) : scene_(scene) {}

BulletWorld::~BulletWorld() {
    // Whatever is still registered (objects that outlive the scene) is taken out quietly.
    for (auto& [obj, link] : links_) {
        for (auto& up : obj->components()) {
            if (auto* c = dynamic_cast<Collider*>(up.get()); c && c->state_ && c->state_->world == this) {
                ColliderState& s = *c->state_;
                if (s.object && core_) removeOwnObject(s);
                s.object.reset();
                s.mode = ColliderMode::None;
                s.world = nullptr;
                s.body = nullptr;
                s.queued = false;
                s.looseIndex = -1;
                s.childIndex = -1;
            } else if (auto* rb = dynamic_cast<Rigidbody*>(up.get());
                       rb && rb->state_ && rb->state_->world == this) {
                BodyState& b = *rb->state_;
                if (b.inWorld && core_) core_->world.removeRigidBody(b.body.get());
                b.inWorld = false;
                b.world = nullptr;
                b.queued = false;
                b.dirty = false;
                b.index = -1;
                b.parts.clear();
                b.triggers.clear();
                b.compound.reset();
            }
        }
        if (obj->transformHook() == link.get()) obj->setTransformHook(link->previous);
    }
    links_.clear();
    core_.reset();
}

void BulletWorld::forget(const Gone& gone) {
    // A collider or body leaves the world, its links and its lists when it stops running, which every
    // destroyed one did; the next step or query flushes the queues and delivers its trigger leaves, and
    // the engine waits for that step. What a world that never steps (the one of the objects that survive
    // scene loads) still queues is dropped here.
    auto colliderGoes = [&gone](const ColliderState* s) {
        return s && gone.has(static_cast<const Component*>(s->collider));
    };
    auto bodyGoes = [&gone](const BodyState* b) {
        return b && gone.has(static_cast<const Component*>(b->rb));
    };
    if (!pending_.empty())
        std::erase_if(pending_,
                      [&](const Pending& p) { return colliderGoes(p.collider) || bodyGoes(p.body); });
    if (!dirtyBodies_.empty()) std::erase_if(dirtyBodies_, bodyGoes);
    auto pairGoes = [&](const TriggerPair& p) { return colliderGoes(p.trigger) || colliderGoes(p.other); };
    std::erase_if(inside_, pairGoes);
    std::erase_if(touching_, pairGoes);
    // Pairs told to ignore each other are dropped by a collider's destroy step, which one never awoken
    // has not run.
    if (!ignored_.empty())
        std::erase_if(ignored_, [&gone](const auto& p) {
            return gone.has(static_cast<const Component*>(p.first)) ||
                   gone.has(static_cast<const Component*>(p.second));
        });
}

btDiscreteDynamicsWorld& BulletWorld::dynamics() {
    if (!core_) {
        core_ = std::make_unique<Core>(this, contactRoom_);
        core_->dispatcher.setNearCallback(&BulletWorld::nearCallback);
        core_->world.setGravity(toBt(gravity_));
        // Sleeping and static objects do not move: their bounds need no refresh each step.
        core_->world.setForceUpdateAllAabbs(false);
        // Bodies report the pose of the step just taken, not an interpolated earlier one.
        core_->world.setLatencyMotionStateInterpolation(false);
        hookContacts();
    }
    return core_->world;
}

BulletWorld* BulletWorld::of(const SceneObject* o) {
    if (!o || !o->scene()) return nullptr;
    return dynamic_cast<BulletWorld*>(o->scene()->physics());
}

BulletWorld* BulletWorld::active() {
    if (!Engine::exists()) return nullptr;
    return dynamic_cast<BulletWorld*>(Engine::current().scene().physics());
}

void BulletWorld::reserveContacts(int manifolds) {
    if (core_) {
        logWarning("physics: room for {} contacts asked for after the world was made; it keeps its own",
                   manifolds);
        return;
    }
    contactRoom_ = std::max(manifolds, 1);
}

void BulletWorld::setGravity(Vec3 g) {
    gravity_ = g;
    if (!core_) return;
    core_->world.setGravity(toBt(g));
    for (BodyState* b : bodies_) {
        if (b->useGravity && b->body) b->body->setGravity(toBt(g));
        if (b->inWorld && !b->kinematic) b->body->activate(true);
    }
}

int BulletWorld::moveCharacter(CharacterController& cc, Vec3 displacement) {
    return CharacterMotor(*this).move(cc, displacement);
}

}  // namespace physics
}  // namespace nr
