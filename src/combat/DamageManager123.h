#pragma once
// The damage receiver of everything that combat can wreck: the player's aircraft, enemies, ground
// targets and traffic cars. Its hit points come from its object's tag each time it is enabled; a hit
// at 0 or less kills it once. The player's object goes 1.5 s later; any other dead object is handed to
// the wreck effects of the RocketColisionChecker on the object tagged "controls". Either way the death
// hooks (FlightOnDead and its kin) on the object hear who killed it.
//
// Other weapons hit through the same door: DamageManager123::of(hitObject) finds the receiver of what
// a shot touched, applyDamage() takes the points off, and blast() (combat/Blast.h) covers an area.

#include "platform/scene/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace nr {

class DamageManager123 : public Behaviour {
  public:
    /// Clip names; one, drawn at random, is played at the receiver for every accepted hit.
    std::vector<std::string> HitSound;
    int HP = 100;

    static constexpr float kPlayerRemoveDelay = 1.5f;

    /// The receiver of an object a shot or blast touched: its own, else the nearest parent's (a collider
    /// often sits on a child of the object that takes the damage). nullptr when there is none.
    static DamageManager123* of(const SceneObject* hit);
    /// Hit points a receiver on an object of this tag starts with; `current` for tags not in the table.
    static int hpForTag(std::string_view tag, int current);

    /// The operation form: a hit whose shooter is not known.
    void ApplyDamage(int damage) { applyDamage(damage, nullptr); }
    /// A hit of `damage` points by `killer` (the object that fired, may be null).
    void applyDamage(int damage, SceneObject* killer);
    void Dead();

    /// Alive while the hit points are above 0.
    bool isAlive() const { return HP > 0; }
    /// False once a non-player object has died, until it is enabled again.
    bool armed() const { return checkonetime; }

    void onEnable() override;
    void start() override { checkonetime = true; }

  private:
    void tellDeathHooks();
    void wreck();

    bool checkonetime = true;
    SceneObject* killer_ = nullptr;
};

}  // namespace nr
