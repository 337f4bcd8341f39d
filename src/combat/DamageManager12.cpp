/*
 * Exposes the inert receiver's fields and its empty Dead operation for registration by name; HPmax
 * and once are left out.
 */
#include "combat/DamageManager12.h"

#include "platform/scene/ClassBuilder.h"

using nr::DamageManager12;

NR_REGISTER(DamageManager12, c) {
    c.field("HitSound", &DamageManager12::HitSound);
    c.field("Effect", &DamageManager12::Effect);
    c.field("HP", &DamageManager12::HP);
    c.field("OnFireParticle", &DamageManager12::OnFireParticle);
    c.op("Dead", &DamageManager12::Dead);
}
