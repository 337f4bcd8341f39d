/*
 * Supplies a scene's lighting answers: which settings component counts, how much fog hides, which
 * light is the sun, and two ready-made skies. Lookup goes through of(), which returns one
 * component per scene, so a second one still wakes but only logs an error, and callers of of()
 * keep getting the first. The fog and sun methods read the fields afresh at each call and store
 * nothing, so a changed field takes effect at the next call.
 */
#include "platform/look/RenderSettings.h"

#include "platform/look/Light.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr {

void RenderSettings::awake() {
    RenderSettings* first = of(*object()->scene());
    if (first && first != this)
        logError("RenderSettings on '{}': the scene already has one on '{}'; this one is not used",
                 object()->path(), first->object()->path());
}

RenderSettings* RenderSettings::of(const Scene& scene) {
    return scene.findObjectOfType<RenderSettings>(true);
}

float RenderSettings::fogFactor(float distance) const {
    if (!fog) return 1;
    float d = std::max(0.0f, distance);
    switch (fogMode) {
        case FogMode::Linear:
            // An end at or before the start would divide by zero or reverse the ramp, so the fog
            // becomes a hard wall at the start distance.
            if (fogEndDistance <= fogStartDistance) return d < fogStartDistance ? 1.0f : 0.0f;
            // With start 0 and end 300, distance 75 gives 225 / 300 = 0.75.
            return std::clamp((fogEndDistance - d) / (fogEndDistance - fogStartDistance), 0.0f, 1.0f);
        case FogMode::Exponential:
            return std::exp(-fogDensity * d);
        case FogMode::ExponentialSquared: {
            // With density 0.01, distance 100 gives x = 1 and a factor near 0.37; distance 200
            // gives x = 2 and only about 0.02.
            float x = fogDensity * d;
            return std::exp(-x * x);
        }
    }
    return 1;
}

Light* RenderSettings::sunLight() const {
    // A sun set by hand is returned whatever its type or intensity; only a destroyed one falls
    // through to the search.
    if (sun && !sun->destroyed()) return sun;
    Light* best = nullptr;
    // The strict comparison keeps the first of equally bright lights, and the result is null when
    // no directional light shines.
    for (Light* l : Light::shining(*object()->scene()))
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

Material RenderSettings::nightSky() {
    Material m;
    m.shader = "sky";
    m.setColor("top", {0.03f, 0.02f, 0.12f, 1});
    m.setColor("horizon", {0.16f, 0.10f, 0.30f, 1});
    m.setColor("ground", {0.02f, 0.02f, 0.05f, 1});
    m.setFloat("stars", 1);
    return m;
}

Material RenderSettings::daySky() {
    Material m;
    m.shader = "sky";
    m.setColor("top", {0.45f, 0.65f, 0.92f, 1});
    m.setColor("horizon", {0.85f, 0.90f, 0.95f, 1});
    m.setColor("ground", {0.40f, 0.40f, 0.38f, 1});
    m.setFloat("stars", 0);
    return m;
}

}  // namespace nr

using nr::RenderSettings;
NR_REGISTER(RenderSettings, c) {
    c.field("ambientColor", &RenderSettings::ambientColor);
    c.field("ambientIntensity", &RenderSettings::ambientIntensity);
    c.field("fog", &RenderSettings::fog);
    c.field("fogColor", &RenderSettings::fogColor);
    c.field("fogMode", &RenderSettings::fogMode);
    c.field("fogDensity", &RenderSettings::fogDensity);
    c.field("fogStartDistance", &RenderSettings::fogStartDistance);
    c.field("fogEndDistance", &RenderSettings::fogEndDistance);
    c.field("skyMaterial", &RenderSettings::skyMaterial);
    c.field("reflectionIntensity", &RenderSettings::reflectionIntensity);
    c.field("sun", &RenderSettings::sun);
}
