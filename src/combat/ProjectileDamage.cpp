#include "combat/ProjectileDamage.h"

#include "combat/Blast.h"
#include "combat/DamageManager123.h"
#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"

#include <algorithm>

namespace nr {

namespace {
constexpr const char* kParticleTag = "Particle";
}  // namespace

void ProjectileDamage::start() {
    timetemp = float(gameTime().time());
    ignoreOwner();
}

void ProjectileDamage::ignoreOwner() {
    if (!alive(Owner)) return;
    // The whole shooter, not only its first collider: a shot leaves from inside the aircraft's wings too.
    const auto own = object()->getComponentsInChildren<Collider>(true);
    if (own.empty()) return;
    for (Collider* theirs : Owner->getComponentsInChildren<Collider>(true))
        for (Collider* mine : own) Physics::ignoreCollision(mine, theirs);
}

void ProjectileDamage::update() {
    if (!HitedActive && gameTime().time() >= double(timetemp) + double(TimeActive)) Active();
}

void ProjectileDamage::onCollisionEnter(const Collision& c) {
    if (!HitedActive || !alive(c.other)) return;
    const std::string& tag = c.other->tag();
    if (tag == kParticleTag || tag == object()->tag()) return;
    NormalDamage(c.other);
    Active();
}

void ProjectileDamage::NormalDamage(SceneObject* other) {
    DamageManager123* receiver = DamageManager123::of(other);
    if (!receiver || std::find(hurt_.begin(), hurt_.end(), receiver) != hurt_.end()) return;
    hurt_.push_back(receiver);
    receiver->applyDamage(Damage, Owner);
}

void ProjectileDamage::Active() {
    // A projectile lives to the end of the frame: later contacts, the fuse and the mover find it spent.
    if (spent_) return;
    spent_ = true;
    if (alive(Effect))
        if (SceneObject* fx = instantiate(Effect, object()->position(), object()->rotation()))
            destroy(fx, kEffectLife);
    if (Explosive) ExplosionDamage();
    destroy(object());
}

void ProjectileDamage::ExplosionDamage() {
    blast(object()->position(), {ExplosionRadius, ExplosionForce, Damage, kUpwardModifier}, Owner);
}

}  // namespace nr
