#pragma once
// An inert damage receiver: it holds the usual receiver fields but takes no damage and never dies.
// Projectiles only ever look for DamageManager123.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class DamageManager12 : public Behaviour {
  public:
    std::vector<std::string> HitSound;
    SceneObject* Effect = nullptr;
    int HP = 100;
    int HPmax = 0;
    SceneObject* OnFireParticle = nullptr;
    bool once = false;

    void start() override { once = false; }
    void ApplyDamage(int damage, SceneObject* killer) {
        (void)damage;
        (void)killer;
    }
    void Dead() {}
};

}  // namespace nr
