#include "combat/Damage123.h"

using nr::Damage123;

NR_REGISTER(Damage123, c) {
    nr::registerProjectileDamage(c);
    // The missile mover calls "Active" at the end of the missile's life.
    c.op("Active", &Damage123::Active);
}
