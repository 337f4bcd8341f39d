#pragma once
// Matrix helpers of the renderer. The world is left-handed (x right, y up, z forward); OpenGL's eye space
// looks down -z, so a view matrix mirrors z, and front faces of the primitive meshes appear clockwise.

#include "platform/Math.h"

namespace nr::render {

/// World-to-eye matrix of an eye at `position` turned by `rotation` (looking along its +z).
Mat4 viewMatrix(Vec3 position, Quat rotation);
/// Perspective projection, vertical field of view in degrees.
Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
/// Orthographic projection of the eye-space box [l, r] x [b, t], depth near..far in front of the eye.
Mat4 orthographic(float l, float r, float b, float t, float nearZ, float farZ);
/// General 4x4 inverse; the identity when the matrix is singular.
Mat4 inverse(const Mat4& m);
/// Clip-space point of a world point (before the divide).
void transform4(const Mat4& m, const float in[4], float out[4]);

}  // namespace nr::render
