/*
 * Collects a frame's lighting from the active and the persistent scene: ambient, fog, sky and sun
 * values, a ground light texture, and glow quads around the lamps. Static lamps of the active
 * scene are baked into the texture only when their set or the city's version changes, while the
 * other lamps are patched in on each call. The texture must be created before lights are gathered,
 * and its placement read afterwards, since a bake can move the map's origin and change its size.
 */
#include "platform/render/LightingPass.h"

#include "platform/look/Light.h"
#include "platform/look/RenderSettings.h"
#include "platform/render/SceneCache.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

namespace {

constexpr int kMaxHalos = 400;
constexpr float kHaloDistance = 170;

PoolLight toPool(const Light& l) {
    PoolLight p;
    p.position = l.object()->position();
    p.range = l.range;
    p.color = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1};
    if (l.type == LightType::Spot) {
        p.direction = l.direction();
        // The angle is that of the whole cone, so 90 degrees gives cos 45 = 0.71. The clamp keeps
        // the cosine above 0, well clear of the -2 that marks a point light.
        p.cosHalfAngle = std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    }
    return p;
}

bool shines(const Light* l) {
    return !l->destroyed() && l->running() && l->type != LightType::Directional && l->intensity > 0 &&
           l->range > 0;
}

}  // namespace

void LightingPass::init() {
    glGenTextures(1, &poolTex_);
    glBindTexture(GL_TEXTURE_2D, poolTex_);
    // A single black texel, so that sampling before the first bake adds no light.
    const uint8_t dark[4] = {0, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, dark);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void LightingPass::release() {
    if (poolTex_) glDeleteTextures(1, &poolTex_);
    poolTex_ = 0;
    bakedCity_ = 0;
    fixedSet_.clear();
}

void LightingPass::darkMap() {
    // Made at the map's size and cleared by drawing (far cheaper than sending it dark texels).
    glBindTexture(GL_TEXTURE_2D, poolTex_);
    // Passing no data leaves the texels undefined, so the clear below is needed before any band is
    // written.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pools_.width(), pools_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, poolTex_, 0);
    // Scissor and colour mask both limit glClear. They are not put back, nor is the clear colour;
    // only the framebuffer binding is restored.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    glDeleteFramebuffers(1, &fbo);
}

void LightingPass::gatherEnvironment(const SceneCache& active, const SceneCache& persistent) {
    static const RenderSettings defaults;
    const RenderSettings& s = active.settings ? *active.settings : defaults;
    Environment& env = env_;
    // Starts from the defaults, so that nothing of the last frame's sun remains when no light
    // qualifies.
    env = Environment{};
    const float ai = s.ambientIntensity;
    env.ambient = {s.ambientColor.r * ai, s.ambientColor.g * ai, s.ambientColor.b * ai, 1};
    env.fog = s.fog;
    env.fogMode = s.fogMode;
    env.fogDensity = s.fogDensity, env.fogStart = s.fogStartDistance, env.fogEnd = s.fogEndDistance;
    env.fogColor = s.fogColor;
    env.reflection = s.reflectionIntensity;
    const Material& sky = s.skyMaterial;
    env.skyTop = sky.getColor("top");
    env.skyHorizon = sky.getColor("horizon");
    env.skyGround = sky.getColor("ground");
    env.stars = std::clamp(sky.getFloat("stars", 0), 0.0f, 1.0f);
    // Sky brightness from 0.12 to 0.42 maps to 0 to 1: a top colour of luma 0.27 gives 0.5, so
    // night is 0.5 unless the stars are stronger.
    const float dayLight = std::clamp((luma(env.skyTop) - 0.12f) / 0.3f, 0.0f, 1.0f);
    env.night = std::max(env.stars, 1 - dayLight);

    // The sun: the one the settings name, else the brightest directional light that shines.
    const Light* sun = nullptr;
    if (s.sun && !s.sun->destroyed() && s.sun->running()) sun = s.sun;
    // Only a strictly brighter light replaces the current choice, so among equals the first found
    // wins, the active scene's before the persistent one's.
    if (!sun) {
        for (const SceneCache* cache : {&active, &persistent})
            for (const Light* l : cache->lights)
                if (!l->destroyed() && l->running() && l->type == LightType::Directional &&
                    (!sun || l->intensity > sun->intensity))
                    sun = l;
    }
    if (sun) {
        // Points from the ground towards the sun, against the way the light travels.
        env.sunDir = (-sun->direction()).normalized();
        const float i = sun->intensity;
        env.sunColor = {sun->color.r * i, sun->color.g * i, sun->color.b * i, 1};
        env.shadowStrength =
            sun->shadows == LightShadows::None ? 0 : std::clamp(sun->shadowStrength, 0.0f, 1.0f);
        // A light from below the horizon lights nothing.
        if (env.sunDir.y < -0.05f) env.sunColor = Color::black(), env.shadowStrength = 0;
    }
}

void LightingPass::bake(const SceneCache& active, uint64_t cityVersion) {
    // Lamps of the static city never move: bake them again only when the set that shines changes.
    std::vector<const Light*> now;
    for (const Light* l : active.lights)
        if (l->object()->isStatic() && shines(l)) now.push_back(l);
    // Compares the city's version and the list of lamps, not their values: a new colour on a lamp
    // that keeps shining reaches the map with the next bake.
    if (bakedCity_ == cityVersion && now == fixedSet_) return;
    bakedCity_ = cityVersion;
    fixedSet_ = std::move(now);
    fixedLights_.clear();
    for (const Light* l : fixedSet_) fixedLights_.push_back(toPool(*l));
    bool sized = false;
    pools_.bake(fixedLights_, [&](const TexelRect& r, const uint8_t* rgba) {
        // The map's size is settled inside the bake before it sends its first band, so this is the
        // earliest point at which the texture can be made to fit.
        if (!sized) darkMap();
        sized = true;
        glBindTexture(GL_TEXTURE_2D, poolTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, r.z0, r.x1 - r.x0, r.z1 - r.z0, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba);
    });
    // No lamp reached the ground, so no band came; the texture still has to take the new size and
    // lose its old light.
    if (!sized) darkMap();
    ++poolVersion_;
}

float LightingPass::haloSize(const Light& l) {
    if (l.type == LightType::Spot) return 0.3f + 0.05f * std::sqrt(l.range);
    // Grows with the root of the range: a point light of range 25 and intensity 4 gives 0.28 * 5 *
    // 1.6 = 2.24, a spot light of that range 0.3 + 0.25 = 0.55.
    return 0.28f * std::sqrt(l.range) * std::clamp(std::sqrt(l.intensity), 0.5f, 1.6f);
}

void LightingPass::addHalo(const Light& l, Vec3 eye) {
    // A soft glow round the light itself: lamp heads read from afar, headlights when they face you.
    const Vec3 p = l.object()->position();
    const float d = distance(p, eye);
    // Each halo adds four vertices, hence the factor 4 in the limit.
    if (d >= kHaloDistance || int(halos_.size()) >= kMaxHalos * 4) return;
    float k = 0.55f * std::clamp(l.intensity, 0.2f, 2.0f);
    float size = haloSize(l);
    if (l.type == LightType::Spot) {
        // Cosine of the angle between the beam and the line to the eye. At almost no distance
        // there is no direction to divide out, and 0 drops the halo.
        const float facing = d > 1e-3f ? dot(l.direction(), (eye - p) / d) : 0;
        if (facing <= 0) return;
        // Fades in smoothly up to a cosine of 0.6; at 0.3 the halo has half its strength.
        const float t = std::clamp(facing / 0.6f, 0.0f, 1.0f);
        k *= t * t * (3 - 2 * t);
    }
    const Color c{l.color.r * k, l.color.g * k, l.color.b * k, 1};
    // The four vertices share the light's position and differ only in their offsets, listed round
    // the quad; turning it to the eye is left to the drawing.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& cn : corners)
        halos_.push_back({p.x, p.y, p.z, cn[0] * size, cn[1] * size, 1, c.r, c.g, c.b, c.a});
}

void LightingPass::gatherLights(const SceneCache& active, const SceneCache& persistent, uint64_t cityVersion,
                                Vec3 eye) {
    // Comes first because it renews fixedSet_, whose pointers are read just below, and sizes the
    // map that the update patches.
    bake(active, cityVersion);
    movingLights_.clear();
    halos_.clear();
    // Static lamps go first, so when the limit is reached it is the moving lights that lose their
    // halos.
    for (const Light* l : fixedSet_) addHalo(*l, eye);
    for (const SceneCache* cache : {&active, &persistent}) {
        for (const Light* l : cache->lights) {
            // Static lights of the active scene are in the baked map already and would count
            // twice. Those of the persistent scene are not baked, so they are added here like
            // moving ones.
            if (!shines(l) || (cache == &active && l->object()->isStatic())) continue;
            movingLights_.push_back(toPool(*l));
            addHalo(*l, eye);
        }
    }
    // Called even with no moving lights, so that the place they last lit returns to fixed light.
    const TexelRect changed = pools_.update(movingLights_);
    if (changed.empty()) return;
    glBindTexture(GL_TEXTURE_2D, poolTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, changed.x0, changed.z0, changed.x1 - changed.x0,
                    changed.z1 - changed.z0, GL_RGBA, GL_UNSIGNED_BYTE, pools_.patch().data());
}

void LightingPass::poolPlacement(float out[4]) const {
    out[0] = pools_.originX(), out[1] = pools_.originZ();
    // Uses the texel size and extent the bake settled on, not those asked for: 800 texels of 0.25
    // m give 1 / 200, which puts a point 100 m past the origin at 0.5.
    out[2] = 1 / (pools_.texel() * float(pools_.width()));
    out[3] = 1 / (pools_.texel() * float(pools_.height()));
}

}  // namespace nr::render
