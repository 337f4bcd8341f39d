/*
 * Turns a gun, or the enemy itself, towards a target in range; the twin table given at
 * construction chooses which.
 */
#include "combat/EnemyAim.h"

#include "core/SceneRefs.h"
#include "platform/services/Console.h"

namespace nr {

std::string EnemyAim::validate() const {
    if (!Target) return "field 'Target': the object to aim at is not set";
    // A twin that turns itself may leave shoot unset, since update then uses its own object.
    if (!twin_.turnsItself && !shoot) return "field 'shoot': the gun to turn is not set";
    return {};
}

void EnemyAim::update() {
    if (!alive(Target) || !Target->activeInHierarchy()) return;
    const Vec3 goal = Target->position();
    if (distance(object()->position(), goal) >= twin_.range) return;
    SceneObject* turned = twin_.turnsItself ? object() : shoot;
    // Checked on each update, because the gun may be destroyed during play.
    if (!alive(turned)) {
        if (!warned_) reportMissing(*this, "shoot");
        warned_ = true;
        return;
    }
    turned->lookAt(goal);
}

void EnemyAim::Die() {
    if (alive(shoot)) destroy(shoot);
    destroy(object(), kDieDelay);
}

}  // namespace nr
