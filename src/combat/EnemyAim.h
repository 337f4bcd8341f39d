#pragma once
// What the two aiming enemies share (EnemyShoot1, EnemyShoot2): while `Target` is active and nearer
// than their range, they keep turning something to look at it. They never fire themselves; weapon
// launchers on their `shoot` objects do, as the scene sets them up. `Die` removes the gun at once and the
// enemy 5 s later. The twins differ in this table:
//
//                  range   turned towards the target
//   EnemyShoot1    300     the gun (`shoot`)
//   EnemyShoot2    30      the enemy itself

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

namespace nr {

struct EnemyAimTwin {
    float range;
    bool turnsItself;
};

class EnemyAim : public Behaviour {
  public:
    SceneObject* Target = nullptr;
    SceneObject* shoot = nullptr;

    static constexpr float kDieDelay = 5;

    void update() override;
    void Die();
    std::string validate() const override;

    const EnemyAimTwin& twin() const { return twin_; }

  protected:
    explicit EnemyAim(EnemyAimTwin twin) : twin_(twin) {}

  private:
    EnemyAimTwin twin_;
    bool warned_ = false;
};

/// Registers the fields and operations the twins share.
template <class T>
void registerEnemyAim(ClassBuilder<T>& c) {
    c.template field<SceneObject*>("Target", &T::Target);
    c.template field<SceneObject*>("shoot", &T::shoot);
    c.op("Die", &T::Die);
}

}  // namespace nr
