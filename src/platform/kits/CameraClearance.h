#pragma once
// Keeping a third-person camera out of walls: the camera looks at a point on its target from a place
// behind it; where something solid stands between the two (a building, a bus stop), the camera comes
// in along that line to just this side of it, as the cameras of third-person games do.

#include "platform/math/Math.h"

namespace nr {

class SceneObject;

/// Where the camera can be on the way from `focus` to `wanted`: `wanted` when the way is clear, else
/// the first solid thing along it less `margin` (never nearer the focus than `closest`). The target's
/// own colliders and triggers are looked through.
Vec3 clearCameraPlace(const SceneObject* target, Vec3 focus, Vec3 wanted, float margin = 0.4f,
                      float closest = 1.0f);

}  // namespace nr
