#pragma once
// An aiming enemy, the roof and ground gunner: it turns its gun towards targets within 300 m (EnemyAim.h).

#include "combat/EnemyAim.h"

namespace nr {

class EnemyShoot1 : public EnemyAim {
  public:
    EnemyShoot1() : EnemyAim({300, false}) {}
};

}  // namespace nr
