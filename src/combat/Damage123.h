#pragma once
// A projectile's damage; see ProjectileDamage.h for what it does and how it differs from its twin.

#include "combat/ProjectileDamage.h"

namespace nr {

class Damage123 : public ProjectileDamage {};

}  // namespace nr
