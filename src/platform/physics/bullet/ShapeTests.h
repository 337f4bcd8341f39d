#pragma once
// Exact tests against the world's shapes (for the physics module and the vehicle's wheel rays). Trigger
// volumes and sphere queries need a yes or no, not contact points; ray casts need the surface to the
// millimetre, which Bullet's iterative casts miss against long boxes.

#include <LinearMath/btScalar.h>

class btCollisionShape;
class btTransform;
class btVector3;

namespace nr::physics {

/// True when the two shapes at their world transforms touch or overlap. Both must be convex.
bool shapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb);
/// Where the ray from `from` to `to` enters a box, sphere or capsule: the fraction along the ray and the
/// surface normal. False when it misses, when it starts inside the shape, and for other shapes.
bool rayHitsShape(const btCollisionShape* shape, const btTransform& t, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal);

}  // namespace nr::physics
