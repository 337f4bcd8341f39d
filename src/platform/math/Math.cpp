/*
 * Implements the longer rotation and matrix operations. Quaternions are built from a direction,
 * turned back into Euler angles, blended and compared; matrices are composed from a pose,
 * multiplied and set up as projections. The matrix code shares one layout, with the element at row
 * r and column c stored in m[c * 4 + r], and the projections rely on a new Mat4 being the
 * identity. The quaternion formulas expect unit length, so the functions here normalise where
 * their own steps could lose it.
 */
#include "platform/math/Math.h"

namespace nr {

Quat Quat::lookRotation(Vec3 dir, Vec3 up) {
    Vec3 f = dir.normalized();
    // A zero direction has no facing, so it yields the identity rotation.
    if (f.sqrLength() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    // When dir is parallel to up the cross product vanishes, so the X axis stands in: looking
    // along +Y gives r = +Z and u = +X.
    if (r.sqrLength() < 1e-12f) r = cross(Vec3{1, 0, 0}, f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is well away from zero, because s is four
    // times that component and divides the others. A half turn about Y has diagonal -1, 1, -1 and
    // trace -1, so the third branch runs with s = 4 and y = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 Quat::eulerAngles() const {
    // Inverse of Y * X * Z.
    Quat q = normalized();
    float sinx = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the value just past 1, where asin would return NaN.
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    float ex = std::asin(sinx);
    float ey, ez;
    // Near a pitch of 90 degrees up or down, yaw and roll turn about the same axis and can't be
    // told apart, so the other branch sets roll to 0 and puts the whole turn into yaw.
    if (std::fabs(sinx) < 0.9999f) {
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0;
    }
    auto wrap = [](float d) {
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle such as -0.0001 has just become 359.9999; snapping it to 0 keeps
        // rounding noise from showing as a full turn.
        if (d >= 359.9995f) d = 0;
        return d;
    };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

Quat slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) approaches 0 and the division below would break down, so
    // a straight blend, normalised again, replaces it.
    if (d > 0.9995f) {
        return Quat{lerpf(a.x, b.x, t), lerpf(a.y, b.y, t), lerpf(a.z, b.z, t), lerpf(a.w, b.w, t)}
            .normalized();
    }
    float th = std::acos(d), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, and the min keeps rounding from taking acos out
    // of its range. A quarter turn from identity gives 0.707, so 45 degrees, doubled to 90.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Each column of the rotation is multiplied by one scale component, so a point is scaled
    // first, then rotated, then moved by t.
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float v = 0;
            // Row rr of a times column c of b: the product applies b to a point first, then a.
            for (int k = 0; k < 4; ++k) v += a.m[k * 4 + rr] * b.m[c * 4 + k];
            r.m[c * 4 + rr] = v;
        }
    return r;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
    Mat4 m;
    float t = 1 / std::tan(fovYDeg * 0.5f * kDeg2Rad);
    m.m[0] = t / aspect;
    m.m[5] = t;
    m.m[10] = -(f + n) / (f - n);
    m.m[11] = -1;
    m.m[14] = -2 * f * n / (f - n);
    // Clears the identity's 1 so that w becomes -z alone; a point on the near plane then lands at
    // depth -1 after the divide.
    m.m[15] = 0;
    return m;
}

Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    // The untouched m[15] stays 1, so w is constant and size doesn't change with depth; x = l maps
    // to -1 and x = r to 1.
    Mat4 m;
    m.m[0] = 2 / (r - l);
    m.m[5] = 2 / (t - b);
    m.m[10] = -2 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

}  // namespace nr
