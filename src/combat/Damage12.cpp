/*
 * Registers Damage12 through the registration shared by the projectile damage classes.
 */
#include "combat/Damage12.h"

using nr::Damage12;

NR_REGISTER(Damage12, c) {
    nr::registerProjectileDamage(c);
}
