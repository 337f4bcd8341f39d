/*
 * Turns a matrix into six inward-facing planes and rejects a box or sphere as soon as one plane
 * has it wholly behind; a volume just past a corner of the view may still be kept.
 */
#include "platform/render/Frustum.h"

#include <cmath>

namespace nr::render {

Frustum Frustum::fromMatrix(const Mat4& vp) {
    Frustum f;
    auto row = [&](int r, int i) { return vp.m[i * 4 + r]; };
    for (int p = 0; p < 6; ++p) {
        int axis = p / 2;
        float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        float* pl = f.planes_[p];
        // Inside the view -w <= x <= w, so row 3 plus or minus an axis row is at least 0 there:
        // planes 0 and 1 bound x, 2 and 3 y, 4 and 5 z.
        for (int i = 0; i < 4; ++i) pl[i] = row(3, i) + sign * row(axis, i);
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 1e-12f)
            for (float& v : f.planes_[p]) v /= len;
    }
    return f;
}

bool Frustum::intersectsBox(Vec3 mn, Vec3 mx) const {
    for (const auto& p : planes_) {
        // The corner farthest along the plane normal.
        float x = p[0] >= 0 ? mx.x : mn.x, y = p[1] >= 0 ? mx.y : mn.y, z = p[2] >= 0 ? mx.z : mn.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

bool Frustum::intersectsSphere(Vec3 c, float r) const {
    for (const auto& p : planes_)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

}  // namespace nr::render
