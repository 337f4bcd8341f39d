#pragma once
// Matrix helpers of the renderer. The world is left-handed (x right, y up, z forward); OpenGL's eye space
// looks down -z, so a view matrix mirrors z, and front faces of the primitive meshes appear clockwise.

#include "platform/math/Math.h"

namespace nr::render {

/// World-to-eye matrix of an eye at `position` turned by `rotation` (looking along its +z).
Mat4 viewMatrix(Vec3 position, Quat rotation);
// Projections: Mat4::perspective and Mat4::orthographic.
/// General 4x4 inverse; the identity when the matrix is singular.
Mat4 inverse(const Mat4& m);
/// Clip-space point of a world point (before the divide).
void transform4(const Mat4& m, const float in[4], float out[4]);

}  // namespace nr::render
