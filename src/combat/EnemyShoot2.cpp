/*
 * Registers the self-turning twin with the members shared through EnemyAim.
 */
#include "combat/EnemyShoot2.h"

using nr::EnemyShoot2;

NR_REGISTER(EnemyShoot2, c) {
    nr::registerEnemyAim(c);
}
