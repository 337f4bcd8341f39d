#include "platform/kits/CameraClearance.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>

namespace nr {

namespace {
bool partOf(const SceneObject* o, const SceneObject* target) {
    return target && o && (o == target || o->isChildOf(target));
}
}  // namespace

Vec3 clearCameraPlace(const SceneObject* target, Vec3 focus, Vec3 wanted, float margin, float closest) {
    Vec3 d = wanted - focus;
    const float length = d.length();
    if (length < 1e-4f) return wanted;
    d = d * (1 / length);
    float from = 0;
    // The target's own body may be hit first (a vehicle's box around the focus): look past it.
    for (int tries = 0; tries < 4; ++tries) {
        RaycastHit hit;
        if (!Physics::raycast(focus + d * from, d, length - from, &hit)) return wanted;
        if (!partOf(hit.object, target)) {
            float at = from + hit.distance - margin;
            return focus + d * std::max(std::min(closest, length), at);
        }
        from += hit.distance + 0.01f;
        if (from >= length) return wanted;
    }
    return wanted;
}

}  // namespace nr
