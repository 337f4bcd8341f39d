/*
 * Registers the effect, owner and damage fields by name; no damage is dealt here.
 */
#include "platform/kits/DamageBase.h"

#include "platform/scene/ClassBuilder.h"

namespace nr {

NR_REGISTER(DamageBase, c) {
    c.field("Effect", &DamageBase::Effect);
    c.field("Owner", &DamageBase::Owner);
    c.field("Damage", &DamageBase::Damage);
}

}  // namespace nr
