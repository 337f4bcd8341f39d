#pragma once
// An aiming enemy, the close-range flyer: it turns itself towards targets within 30 m (EnemyAim.h).

#include "combat/EnemyAim.h"

namespace nr {

class EnemyShoot2 : public EnemyAim {
  public:
    EnemyShoot2() : EnemyAim({30, true}) {}
};

}  // namespace nr
