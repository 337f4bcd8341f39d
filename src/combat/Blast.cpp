#include "combat/Blast.h"

#include "combat/DamageManager123.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace nr {

void blast(Vec3 centre, const BlastSpec& kind, SceneObject* killer) {
    for (Collider* c : Physics::overlapSphere(centre, kind.radius)) {
        // An earlier hit of this blast may have wrecked (switched off) this collider's object.
        if (c->destroyed()) continue;
        if (DamageManager123* receiver = DamageManager123::of(c->object()))
            receiver->applyDamage(kind.damage, killer);
        if (Rigidbody* body = c->attachedRigidbody(); body && body->running())
            body->addExplosionForce(kind.force, centre, kind.radius, kind.upwardModifier);
    }
}

}  // namespace nr
