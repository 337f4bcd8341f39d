#pragma once
// Value types of physics fields that scene files must keep in range. They convert to and from the plain
// type, so code reads and writes them like a float or a Vec3; a scene file with a value out of range is
// refused at load, naming the file, object and field.

#include "platform/math/Math.h"
#include "platform/scene/FieldTraits.h"

#include <optional>
#include <string>
#include <string_view>

namespace nr {

/// A length greater than zero (radii, heights).
struct PositiveFloat {
    float value = 1;
    constexpr PositiveFloat() = default;
    constexpr PositiveFloat(float v) : value(v) {}
    constexpr operator float() const { return value; }
};

/// A size whose three components are all greater than zero (box sizes).
struct PositiveVec3 : Vec3 {
    constexpr PositiveVec3() : Vec3{1, 1, 1} {}
    constexpr PositiveVec3(Vec3 v) : Vec3(v) {}
    constexpr PositiveVec3(float x, float y, float z) : Vec3{x, y, z} {}
};

/// A quantity that may be zero but never negative (mass).
struct NonNegativeFloat {
    float value = 0;
    constexpr NonNegativeFloat() = default;
    constexpr NonNegativeFloat(float v) : value(v) {}
    constexpr operator float() const { return value; }
};

template <>
struct FieldTraits<PositiveFloat> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(PositiveFloat& v, const nlohmann::json& j, LoadContext& c) {
        float f = v.value;
        fieldLoadFloat(f, j, c);
        if (!(f > 0)) c.fail("must be greater than 0, not " + formatFloat(f));
        v.value = f;
    }
    static std::optional<std::string> text(const PositiveFloat& v) { return formatFloat(v.value); }
    static bool setText(PositiveFloat& v, std::string_view s) {
        auto p = parseFloat(s);
        if (!p || !(*p > 0)) return false;
        v.value = *p;
        return true;
    }
};

template <>
struct FieldTraits<PositiveVec3> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(PositiveVec3& v, const nlohmann::json& j, LoadContext& c) {
        Vec3 t = v;
        fieldLoadVec3(t, j, c);
        if (!(t.x > 0 && t.y > 0 && t.z > 0))
            c.fail("every component must be greater than 0, not " + FieldTraits<Vec3>::text(t).value_or(""));
        v = PositiveVec3(t);
    }
    static std::optional<std::string> text(const PositiveVec3& v) { return FieldTraits<Vec3>::text(v); }
    static bool setText(PositiveVec3&, std::string_view) { return false; }
};

template <>
struct FieldTraits<NonNegativeFloat> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(NonNegativeFloat& v, const nlohmann::json& j, LoadContext& c) {
        float f = v.value;
        fieldLoadFloat(f, j, c);
        if (!(f >= 0)) c.fail("must not be negative, not " + formatFloat(f));
        v.value = f;
    }
    static std::optional<std::string> text(const NonNegativeFloat& v) { return formatFloat(v.value); }
    static bool setText(NonNegativeFloat& v, std::string_view s) {
        auto p = parseFloat(s);
        if (!p || !(*p >= 0)) return false;
        v.value = *p;
        return true;
    }
};

}  // namespace nr
