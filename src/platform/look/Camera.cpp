/*
 * Turns a camera object's placement and lens fields into matrices and viewport points, and puts a
 * scene's running cameras in drawing order. The matrices and worldToViewportPoint work out the
 * same mapping separately, so a change to the lens or axis rules has to be made in both.
 */
#include "platform/look/Camera.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace nr {

// r is assigned only after all four numbers have been read; x and y have no range check.
void loadViewportRect(ViewportRect& r, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 4)
        ctx.fail(fmt::format("expected a viewport as [x, y, width, height], found {}", j.dump()));
    float v[4];
    for (size_t i = 0; i < 4; ++i) fieldLoadFloat(v[i], j[i], ctx);
    if (v[2] <= 0 || v[3] <= 0) ctx.fail("a viewport needs a width and height above 0");
    r = {v[0], v[1], v[2], v[3]};
}

std::vector<Camera*> Camera::drawOrder(const Scene& scene) {
    std::vector<Camera*> out;
    for (Camera* c : scene.findObjectsOfType<Camera>())
        if (c->running()) out.push_back(c);
    // Lowest depth first; the stable sort keeps cameras of equal depth in the order the scene
    // search gave them.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// The last in the order, so the running camera with the highest depth, or nullptr when none runs.
Camera* Camera::drawing(const Scene& scene) {
    auto order = drawOrder(scene);
    return order.empty() ? nullptr : order.back();
}

Mat4 Camera::projection(float aspect) const {
    const float n = nearClipPlane, f = farClipPlane;
    if (orthographic) {
        // orthographicSize is half the height seen: size 5 at aspect 2 shows 10 by 20 units.
        const float h = orthographicSize, w = h * aspect;
        return Mat4::orthographic(-w, w, -h, h, n, f);
    }
    return Mat4::perspective(fieldOfView, aspect, n, f);
}

Mat4 Camera::view() const {
    // Camera space looks down -Z (OpenGL); the camera object looks along its +Z, so flip X and Z.
    Quat inv = object()->rotation().inverse();
    Vec3 p = object()->position();
    Vec3 ax = inv * Vec3{1, 0, 0}, ay = inv * Vec3{0, 1, 0}, az = inv * Vec3{0, 0, 1};
    Mat4 m;
    m.m[0] = -ax.x, m.m[4] = -ay.x, m.m[8] = -az.x;
    m.m[1] = ax.y, m.m[5] = ay.y, m.m[9] = az.y;
    m.m[2] = -ax.z, m.m[6] = -ay.z, m.m[10] = -az.z;
    // The translation is minus the rotated position, and the flip of X and Z turns those two signs
    // back to plus. An unrotated camera at z = -10 gets m[14] = -10, putting the world origin 10
    // units ahead, down -Z.
    Vec3 t = inv * p;
    m.m[12] = t.x, m.m[13] = -t.y, m.m[14] = t.z;
    return m;
}

// The view's centre is (0.5, 0.5) and its edges are 0 and 1. With fieldOfView 90 and aspect 2, a
// local point (5, 5, 10) gives x 0.625 and y 0.75. Nothing is clamped, and in perspective a point
// behind the camera comes out mirrored, so check that z is positive.
Vec3 Camera::worldToViewportPoint(Vec3 world, float aspect) const {
    Vec3 local = object()->rotation().inverse() * (world - object()->position());
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return {0.5f + local.x / (2 * w), 0.5f + local.y / (2 * h), local.z};
    }
    float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // Avoids dividing by zero in the camera's own plane; the returned z is still the true one.
    float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
    return {0.5f + local.x / (z * t * aspect) * 0.5f, 0.5f + local.y / (z * t) * 0.5f, local.z};
}

}  // namespace nr

using nr::Camera;
NR_REGISTER(Camera, c) {
    c.field("fieldOfView", &Camera::fieldOfView);
    c.field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane);
    c.field("depth", &Camera::depth);
    c.field("clearFlags", &Camera::clearFlags);
    c.field("clearColor", &Camera::clearColor);
    c.field("rect", &Camera::rect);
    c.field("orthographic", &Camera::orthographic);
    c.field("orthographicSize", &Camera::orthographicSize);
}
