/*
 * Works out how strongly a light reaches a world point and collects the running lights of a scene.
 * Position and direction come from the owning object at each call, so a moved light needs no
 * update here.
 */
#include "platform/look/Light.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace nr {

Vec3 Light::direction() const {
    return object()->forward();
}

float Light::attenuationAt(Vec3 p) const {
    if (type == LightType::Directional) return 1;
    Vec3 d = p - object()->position();
    float dist = d.length();
    if (range <= 0 || dist >= range) return 0;
    float r = dist / range;
    // With range 10 and distance 5, r is 0.5, so this gives 0.75 and the squaring below 0.5625.
    float a = std::clamp(1 - r * r, 0.0f, 1.0f);
    a *= a;  // smooth falloff that reaches 0 exactly at the range
    if (type == LightType::Spot && dist > 1e-6f) {
        // A wider angle has a smaller cosine. A point at the light itself skips this test, as its
        // direction would divide by zero.
        float cosAngle = dot(d / dist, direction());
        float cosEdge = std::cos(spotAngle * 0.5f * kDeg2Rad);
        if (cosAngle < cosEdge) return 0;
    }
    return a;
}

std::vector<Light*> Light::shining(const Scene& scene) {
    std::vector<Light*> out;
    for (Light* l : scene.findObjectsOfType<Light>())
        if (l->running()) out.push_back(l);
    return out;
}

}  // namespace nr

using nr::Light;
NR_REGISTER(Light, c) {
    c.field("type", &Light::type);
    c.field("color", &Light::color);
    c.field("intensity", &Light::intensity);
    c.field("range", &Light::range);
    c.field("spotAngle", &Light::spotAngle);
    c.field("shadows", &Light::shadows);
    c.field("shadowStrength", &Light::shadowStrength);
}
