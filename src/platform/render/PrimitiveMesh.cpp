#include "platform/render/PrimitiveMesh.h"

#include <cmath>

namespace nr::render {

namespace {

constexpr int kSegments = 8;  // around cylinders, spheres and capsules: a low-poly toy city, cheap to draw
constexpr int kRings = 6;     // from pole to pole of a sphere

void quad(MeshData& m, Vec3 centre, Vec3 right, Vec3 up, Vec3 normal) {
    auto base = uint32_t(m.vertices.size());
    const Vec3 c[4] = {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back({c[i].x, c[i].y, c[i].z, normal.x, normal.y, normal.z, uv[i][0], uv[i][1]});
    // `right` is the viewer's right seen from outside (the world is left-handed), so this order is
    // counter-clockwise as seen and the texture reads the right way round.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    quad(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    quad(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
    quad(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    quad(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    return m;
}

// A surface of revolution around y: a profile of (radius, y, normal radius, normal y) rows.
struct ProfilePoint {
    float r, y, nr, ny, v;
};

void lathe(MeshData& m, const std::vector<ProfilePoint>& profile) {
    auto base = uint32_t(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= kSegments; ++s) {
            float a = float(s) / kSegments * 2 * kPi;
            // Going round towards -x keeps u running to the right of a viewer outside.
            float cx = -std::sin(a), cz = std::cos(a);
            m.vertices.push_back(
                {p.r * cx, p.y, p.r * cz, p.nr * cx, p.ny, p.nr * cz, float(s) / kSegments, p.v});
        }
    }
    const uint32_t row = kSegments + 1;
    for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
        for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
            uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            // Profiles run bottom to top; (a, b, d) winds counter-clockwise as seen from outside.
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    }
}

void disc(MeshData& m, float y, float radius, bool up) {
    auto centre = uint32_t(m.vertices.size());
    float ny = up ? 1.0f : -1.0f;
    m.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
    for (int s = 0; s <= kSegments; ++s) {
        float a = float(s) / kSegments * 2 * kPi;
        float cx = -std::sin(a), cz = std::cos(a);
        m.vertices.push_back(
            {radius * cx, y, radius * cz, 0, ny, 0, 0.5f + 0.5f * cx, 0.5f + 0.5f * cz * ny});
    }
    for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

MeshData cylinder() {
    MeshData m;
    lathe(m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}});
    disc(m, 1, 0.5f, true);
    disc(m, -1, 0.5f, false);
    return m;
}

// Half a sphere of radius r around (0, yc, 0): rings from the equator to the pole.
void hemisphere(std::vector<ProfilePoint>& out, float r, float yc, bool top, float v0, float v1) {
    for (int i = 0; i <= kRings / 2; ++i) {
        float t = float(i) / (kRings / 2);
        float a = (top ? t : (1 - t)) * kPi * 0.5f;  // 0 at the equator
        float s = std::sin(a), c = std::cos(a);
        float sign = top ? 1.0f : -1.0f;
        float v = lerpf(v0, v1, t);
        out.push_back({r * c, yc + sign * r * s, c, sign * s, v});
    }
}

MeshData sphere() {
    MeshData m;
    std::vector<ProfilePoint> p;
    hemisphere(p, 0.5f, 0, false, 0, 0.5f);
    p.pop_back();  // the equator ring is shared
    hemisphere(p, 0.5f, 0, true, 0.5f, 1);
    lathe(m, p);
    return m;
}

MeshData capsule() {
    MeshData m;
    std::vector<ProfilePoint> p;
    hemisphere(p, 0.5f, -0.5f, false, 0, 0.25f);
    hemisphere(p, 0.5f, 0.5f, true, 0.75f, 1);
    lathe(m, p);
    return m;
}

}  // namespace

MeshData PrimitiveMesh::build(Primitive p) {
    switch (p) {
        case Primitive::Box:
            return box();
        case Primitive::Cylinder:
            return cylinder();
        case Primitive::Sphere:
            return sphere();
        case Primitive::Capsule:
            return capsule();
        case Primitive::Plane: {
            MeshData m;
            quad(m, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
            return m;
        }
        case Primitive::Quad: {
            MeshData m;
            quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
            return m;
        }
    }
    return box();
}

Vec3 PrimitiveMesh::halfExtents(Primitive p) {
    switch (p) {
        case Primitive::Box:
        case Primitive::Sphere:
            return {0.5f, 0.5f, 0.5f};
        case Primitive::Cylinder:
        case Primitive::Capsule:
            return {0.5f, 1, 0.5f};
        case Primitive::Plane:
            return {5, 0, 5};
        case Primitive::Quad:
            return {0.5f, 0.5f, 0};
    }
    return {0.5f, 0.5f, 0.5f};
}

}  // namespace nr::render
