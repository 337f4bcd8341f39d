#pragma once
// The lighting of a scene, one per scene: ambient light, fog, the sky material, reflection intensity
// and the sun. The day and night switch changes these; the window reads them every frame.

#include "platform/look/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/EnumField.h"

namespace nr {

class Light;
class Scene;

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };
inline constexpr std::string_view kFogModeNames[] = {"linear", "exponential", "exponentialSquared"};
template <>
struct FieldTraits<FogMode> : EnumFieldTraits<FogMode, kFogModeNames, 3> {};

class RenderSettings : public Component {
  public:
    Color ambientColor{0.1f, 0.1f, 0.18f, 1};
    float ambientIntensity = 1;
    bool fog = false;
    Color fogColor{0.06f, 0.05f, 0.14f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;    // exponential modes
    float fogStartDistance = 0;  // linear mode
    float fogEndDistance = 300;  // linear mode
    Material skyMaterial = nightSky();
    float reflectionIntensity = 1;
    /// The sun (the moon at night); when unset, the brightest shining directional light.
    Light* sun = nullptr;

    void awake() override;

    /// The scene's settings (the first in scene order), nullptr when the scene has none.
    static RenderSettings* of(const Scene& scene);
    /// How much of a surface at `distance` shows through the fog: 1 clear, 0 all fog.
    float fogFactor(float distance) const;
    /// `sun` when set and alive, else the brightest directional light shining in the scene.
    Light* sunLight() const;
    /// The night sky: deep blue-violet with a faint gradient and stars.
    static Material nightSky();
    /// The day sky: pale, no stars.
    static Material daySky();
};

}  // namespace nr
