#pragma once
// The power-effect chooser and the day and night switch of a showroom. An effect button plays its
// animation on the showcased character and remembers the choice ("effectno"); the switch flips the
// lighting between the scene's day values (set on this object) and the night look.

#include "platform/look/Light.h"
#include "platform/look/Material.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Animator;

class effect_controller : public Behaviour {
  public:
    Animator* MainPlayer = nullptr;
    /// Animation state of each effect number.
    std::vector<std::string> Anim_Name;
    Light* Sun = nullptr;
    /// Kept for scenes that carry one; the renderer has no reflection probes to render again.
    SceneObject* ReflectionProbe = nullptr;
    /// True when the next switch applies the day look.
    bool isDay = true;
    float startSunIntensity = 1;
    /// Euler angles, degrees.
    Vec3 startSunRotation{50, -30, 0};
    LightShadows startLightShadows = LightShadows::Soft;
    Color startAmbientLight{0.55f, 0.58f, 0.65f, 1};
    float startAmbientIntencity = 1;
    /// The day sky and the night sky.
    std::vector<Material> materialsky;
    float startReflectionIntencity = 1;
    std::vector<Light*> NightLights;
    SceneObject* pausepannel = nullptr;

    /// The night look the switch applies.
    static constexpr float kNightSunIntensity = 1;
    static constexpr Vec3 kNightSunRotation{350, 30, 90};
    static constexpr Color kNightAmbient{0.1f, 0.1f, 0.1f, 1};
    static constexpr float kNightAmbientIntensity = 1;
    static constexpr float kNightReflection = 0.2f;

    /// An effect button: plays effect `index` on the character and stores the choice.
    void Effect_Play(int index);
    void homee();
    void resume();
    void day_night();
};

}  // namespace nr
