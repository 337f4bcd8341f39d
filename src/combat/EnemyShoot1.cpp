/*
 * Registers the gun-turning twin with the members shared through EnemyAim.
 */
#include "combat/EnemyShoot1.h"

using nr::EnemyShoot1;

NR_REGISTER(EnemyShoot1, c) {
    nr::registerEnemyAim(c);
}
