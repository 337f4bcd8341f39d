/*
 * Copies vectors, quaternions and poses component by component between engine and Bullet types,
 * and tests Bullet values for NaN and infinity.
 */
#pragma once
// Conversions between the engine's value types and Bullet's (internal to the physics module).

#include "platform/math/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace nr::physics {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 toNr(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat toNr(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform pose(Quat q, Vec3 p) {
    return btTransform(toBt(q), toBt(p));
}
inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// One bad number among the twelve, three of the origin and nine of the rotation matrix, makes the
// whole transform not finite.
inline bool finite(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    return finite(t.getOrigin()) && finite(b[0]) && finite(b[1]) && finite(b[2]);
}

}  // namespace nr::physics
