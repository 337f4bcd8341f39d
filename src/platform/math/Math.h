#pragma once
// Small value types of the engine: vectors, quaternions, colours. Y is up, Z is forward, angles in degrees
// at the boundary (scene files, Euler angles), radians inside.

#include <algorithm>
#include <cmath>

namespace nr {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-9f ? *this / l : Vec3{};
    }
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    static Vec3 up() { return {0, 1, 0}; }
    static Vec3 forward() { return {0, 0, 1}; }
    static Vec3 right() { return {1, 0, 0}; }
    static Vec3 one() { return {1, 1, 1}; }
};

inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(Quat a, Quat b) = default;

    static Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float degrees) {
        Vec3 n = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    /// Rotation by Euler angles in degrees, applied about Z, then X, then Y (yaw last).
    static Quat euler(Vec3 deg) {
        return axisAngle({0, 1, 0}, deg.y) * axisAngle({1, 0, 0}, deg.x) * axisAngle({0, 0, 1}, deg.z);
    }
    static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
    /// Rotation whose forward (+Z) points along dir, with up as close to `up` as possible.
    static Quat lookRotation(Vec3 dir, Vec3 up = Vec3::up());

    /// Euler angles in degrees, each in [0, 360), inverse of euler().
    Vec3 eulerAngles() const;

    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * q.w + cross(u, t);
    }
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    bool finite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
    }
};

Quat slerp(Quat a, Quat b, float t);
/// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
};
inline Color lerp(Color a, Color b, float t) {
    return {lerpf(a.r, b.r, t), lerpf(a.g, b.g, t), lerpf(a.b, b.b, t), lerpf(a.a, b.a, t)};
}

/// Column-major 4x4 matrix, for world transforms and the renderer.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    /// OpenGL perspective projection (eye space looking down -z), vertical field of view in degrees.
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    /// OpenGL orthographic projection of the eye-space box [l, r] x [b, t], depth near..far in front.
    static Mat4 orthographic(float l, float r, float b, float t, float nearZ, float farZ);
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    Vec3 transformPoint(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
};

}  // namespace nr
