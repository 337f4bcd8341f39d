#pragma once
// Lights: the sun (moon at night) as a directional light, street lamps and signs as point and spot lights.

#include "platform/scene/Component.h"
#include "platform/scene/EnumField.h"

#include <vector>

namespace nr {

class Scene;

enum class LightType : uint8_t { Directional, Point, Spot };
inline constexpr std::string_view kLightTypeNames[] = {"directional", "point", "spot"};
template <>
struct FieldTraits<LightType> : EnumFieldTraits<LightType, kLightTypeNames, 3> {};

enum class LightShadows : uint8_t { None, Hard, Soft };
inline constexpr std::string_view kLightShadowsNames[] = {"none", "hard", "soft"};
template <>
struct FieldTraits<LightShadows> : EnumFieldTraits<LightShadows, kLightShadowsNames, 3> {};

class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // point and spot
    float spotAngle = 30;  // full cone angle in degrees
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;

    /// Direction the light shines in (the object's forward), for directional and spot lights.
    Vec3 direction() const;
    /// Share of the light that reaches a world point: 1 for directional; falls to 0 at `range`, and
    /// outside the cone of a spot.
    float attenuationAt(Vec3 worldPoint) const;
    /// Lights that shine in a scene (enabled, on active objects), in scene order.
    static std::vector<Light*> shining(const Scene& scene);
};

}  // namespace nr
