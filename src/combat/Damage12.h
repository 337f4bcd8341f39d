#pragma once
// A projectile's damage; see ProjectileDamage.h for what it does and how it differs from its twin.

#include "combat/ProjectileDamage.h"

namespace nr {

class Damage12 : public ProjectileDamage {};

}  // namespace nr
