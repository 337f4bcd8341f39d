#pragma once
// What the two projectile damage components share (Damage12 and Damage123). A projectile goes off on
// contact (HitedActive) or when its fuse of TimeActive seconds runs out: it hurts the receiver of what it
// hit, shows its Effect for 3 s where it is, with Explosive also blasts everything within
// ExplosionRadius, and is removed. Contacts with objects tagged "Particle" or tagged as the projectile
// itself are ignored; a receiver touched twice (two colliders, two steps) is hurt once. The twins differ
// in one thing:
//
//                                    Damage12    Damage123
//   goes off when the missile
//   mover's life time ends           no          yes (its "Active" operation answers the mover)

#include "platform/kits/DamageBase.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Weak.h"

#include <vector>

namespace nr {

class DamageManager123;

class ProjectileDamage : public DamageBase {
  public:
    bool Explosive = false;
    float ExplosionRadius = 20;
    float ExplosionForce = 1000;
    bool HitedActive = true;
    float TimeActive = 0;

    static constexpr float kEffectLife = 3;
    static constexpr float kUpwardModifier = 3;

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;

    void Active();
    void ExplosionDamage();
    /// Hurts the receiver of `other`, if it has one (and was not hurt by this projectile yet).
    void NormalDamage(SceneObject* other);

    /// Game time at which the projectile was created.
    float createdAt() const { return timetemp; }
    bool spent() const { return spent_; }

  protected:
    ProjectileDamage() = default;

  private:
    void ignoreOwner();

    float timetemp = 0;
    bool spent_ = false;
    std::vector<Weak<DamageManager123>> hurt_;
};

/// Registers what the twins share: the damage base's fields, then their own, in declaration order.
template <class T>
void registerProjectileDamage(ClassBuilder<T>& c) {
    c.template base<DamageBase>();
    c.template field<bool>("Explosive", &T::Explosive);
    c.template field<float>("ExplosionRadius", &T::ExplosionRadius);
    c.template field<float>("ExplosionForce", &T::ExplosionForce);
    c.template field<bool>("HitedActive", &T::HitedActive);
    c.template field<float>("TimeActive", &T::TimeActive);
    c.op("ExplosionDamage", &T::ExplosionDamage);
    c.template op<SceneObject*>("NormalDamage", &T::NormalDamage);
}

}  // namespace nr
