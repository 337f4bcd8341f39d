#pragma once
// Queries and settings of the active scene's physics world: ray casts, sphere overlaps, collisions to
// ignore, gravity.

#include "platform/math/Math.h"

#include <limits>
#include <vector>

namespace nr {

class Collider;
class Rigidbody;
class SceneObject;

/// What a ray cast hit.
struct RaycastHit {
    Collider* collider = nullptr;
    /// The collider's object.
    SceneObject* object = nullptr;
    /// The body the collider moves with, if any.
    Rigidbody* rigidbody = nullptr;
    Vec3 point;
    Vec3 normal;
    /// From the ray's origin to the point.
    float distance = 0;
};

class Physics {
  public:
    /// Layer masks: bit n stands for layer n.
    static constexpr int kAllLayers = -1;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    /// Casts a ray from `origin` along `direction` (any length) up to `maxDistance`; true when it hits a
    /// collider on a layer of `layerMask`, the nearest one filling `hit`. Triggers are hit only when
    /// `includeTriggers`; a collider the ray starts inside is not hit.
    static bool raycast(Vec3 origin, Vec3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity(), RaycastHit* hit = nullptr,
                        int layerMask = kDefaultRaycastLayers, bool includeTriggers = false);
    /// Every collider on a layer of `layerMask` touching the sphere, each once, in scene order.
    static std::vector<Collider*> overlapSphere(Vec3 centre, float radius, int layerMask = kAllLayers,
                                                bool includeTriggers = true);
    /// Stops (or, with ignore false, restores) contacts and trigger events between two colliders.
    static void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool getIgnoreCollision(Collider* a, Collider* b);
    /// World gravity in metres per second squared (default 0, -9.81, 0).
    static Vec3 gravity();
    static void setGravity(Vec3 g);
};

}  // namespace nr
