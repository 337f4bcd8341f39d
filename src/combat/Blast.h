#pragma once
// An explosion's reach, for projectiles and any other weapon: every collider within `radius` of
// `centre` is hit once, so an object with several colliders there is hit once per collider. A hit
// collider's damage receiver (combat/DamageManager123.h) takes `damage` points, and the rigid body it
// moves with is thrown away from the centre.

#include "platform/math/Math.h"

namespace nr {

class SceneObject;

struct BlastSpec {
    float radius = 20;
    float force = 1000;
    int damage = 20;
    /// Lift given to the bodies thrown (the explosion force's upward modifier).
    float upwardModifier = 3;
};

/// Damages and pushes what the blast reaches; `killer` is told to the receivers that die of it.
void blast(Vec3 centre, const BlastSpec& kind, SceneObject* killer);

}  // namespace nr
