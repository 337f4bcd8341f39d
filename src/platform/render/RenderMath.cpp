/*
 * Builds and applies 4 x 4 matrices stored by column: row r of column c is element c * 4 + r.
 * viewMatrix leads from world to eye space, inverse leads back through any invertible matrix, and
 * transform4 applies one to a full four-component vector. None of them keeps state.
 */
#include "platform/render/RenderMath.h"

#include <cmath>

namespace nr::render {

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    Quat inv = rotation.inverse();
    Vec3 ax = inv * Vec3{1, 0, 0}, ay = inv * Vec3{0, 1, 0}, az = inv * Vec3{0, 0, 1};
    // The camera's position in its own axes; subtracting it puts the eye at the origin. With no
    // rotation and the camera at z = 5, a point at z = 8 gets -8 + 5 = -3, three units in front.
    // Negating the third row also mirrors space, so the matrix is not a pure rotation and shift.
    Vec3 t = inv * position;
    Mat4 m;
    // Rows are the eye axes in world space; the third is negated so the eye looks down -z.
    m.m[0] = ax.x, m.m[4] = ay.x, m.m[8] = az.x, m.m[12] = -t.x;
    m.m[1] = ax.y, m.m[5] = ay.y, m.m[9] = az.y, m.m[13] = -t.y;
    m.m[2] = -ax.z, m.m[6] = -ay.z, m.m[10] = -az.z, m.m[14] = t.z;
    return m;
}

// Inverts by cofactors: inv collects the transposed cofactors, which are then divided by the
// determinant. It holds for any 4 x 4 matrix, projections included, not just rigid transforms.
Mat4 inverse(const Mat4& a) {
    const float* m = a.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first column, m[0] to m[3], reusing cofactors already computed.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 out;
    // A determinant this close to zero has no usable inverse; the caller receives a
    // default-constructed Mat4 and no other sign of failure.
    if (std::fabs(det) < 1e-30f) return out;
    float s = 1 / det;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] * s;
    return out;
}

// Leaves the fourth component undivided, so a projected point still needs its division by out[3].
// in and out must not overlap, because out[0] is written before in[0] is read for the next row.
void transform4(const Mat4& m, const float in[4], float out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = m.m[r] * in[0] + m.m[4 + r] * in[1] + m.m[8 + r] * in[2] + m.m[12 + r] * in[3];
}

}  // namespace nr::render
