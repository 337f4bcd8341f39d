/*
 * Packs the camera, light, sky, fog and shadow values of a view into one uniform buffer that
 * shaders read at binding point 0. init must run first with a current GL context; each upload then
 * rewrites the whole block, so nothing carries over from the previous view. Spare fourth
 * components carry single values such as the time, night and shadow strength.
 */
#include "platform/render/FrameUniforms.h"

#include "platform/render/RenderFrame.h"
#include "platform/render/RenderMath.h"

#include <algorithm>
#include <cstring>

namespace nr::render {

namespace {

// The base-2 logarithm of e: exp(-x) equals 2 to the power of -x * kLog2e.
constexpr float kLog2e = 1.4426950f;

// std140 layout of the Frame block in Shaders.cpp.
struct FrameBlock {
    // Only 4 x 4 matrices and four-float vectors are used, so std140 adds no padding; order and
    // sizes must match the shader's block.
    float viewProj[16], view[16], proj[16], invViewProj[16], shadow[16];
    float camPos[4], ambientSky[4], ambientGround[4], sunDir[4], sunColor[4], fogColor[4], fog[4];
    float skyTop[4], skyHorizon[4], skyGround[4], pool[4];
};

void copyMat(float* out, const Mat4& m) {
    std::memcpy(out, m.m, sizeof(m.m));
}
void set4(float* o, float a, float b, float c, float d) {
    o[0] = a, o[1] = b, o[2] = c, o[3] = d;
}

}  // namespace

void FrameUniforms::init() {
    glGenBuffers(1, &ubo_);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_);
}

void FrameUniforms::release() {
    if (ubo_) glDeleteBuffers(1, &ubo_);
    // Zeroing the name makes a second release do nothing.
    ubo_ = 0;
}

void FrameUniforms::upload(const View& v, const Environment& env, const LightMaps& maps, float time) {
    FrameBlock f{};
    copyMat(f.viewProj, v.viewProj);
    copyMat(f.view, v.view);
    copyMat(f.proj, v.proj);
    copyMat(f.invViewProj, inverse(v.viewProj));
    copyMat(f.shadow, maps.shadowMatrix);
    set4(f.camPos, v.pos.x, v.pos.y, v.pos.z, time);
    Color amb = env.ambient;
    // The map view gets brighter ambient light with a floor: red 0.2 becomes 0.5, while 0.1 would
    // give 0.25 and is raised to 0.32. Reflection, shadows and fog are switched off for it below.
    if (v.map)
        amb = {std::max(amb.r * 2.5f, 0.32f), std::max(amb.g * 2.5f, 0.34f), std::max(amb.b * 2.5f, 0.42f),
               1};
    set4(f.ambientSky, amb.r, amb.g, amb.b, env.night);
    set4(f.ambientGround, amb.r * 0.55f, amb.g * 0.55f, amb.b * 0.6f, v.map ? 0.0f : env.reflection);
    bool shadows = maps.shadows && !v.map;
    set4(f.sunDir, env.sunDir.x, env.sunDir.y, env.sunDir.z, shadows ? env.shadowStrength : 0.0f);
    set4(f.sunColor, env.sunColor.r, env.sunColor.g, env.sunColor.b, 0.0006f);
    bool fog = env.fog && !v.map;
    set4(f.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b, fog ? 1.0f : 0.0f);
    if (!fog) {
        set4(f.fog, 1, 0, 0, 0);
    } else if (env.fogMode == FogMode::Linear) {
        // The minimum span avoids dividing by zero when start and end coincide. Start 10 and end
        // 60 give 1.2 and 0.02, so 1.2 - 0.02 * distance falls from 1 to 0 between them.
        float span = std::max(env.fogEnd - env.fogStart, 1e-3f);
        set4(f.fog, env.fogEnd / span, 1 / span, 0, 0);
    } else if (env.fogMode == FogMode::Exponential) {
        set4(f.fog, 1, 0, env.fogDensity * kLog2e, 0);  // the shaders take powers of two
    } else {
        set4(f.fog, 1, 0, 0, env.fogDensity * env.fogDensity * kLog2e);
    }
    set4(f.skyTop, env.skyTop.r, env.skyTop.g, env.skyTop.b, env.stars);
    set4(f.skyHorizon, env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1);
    set4(f.skyGround, env.skyGround.r, env.skyGround.g, env.skyGround.b, 1);
    std::memcpy(f.pool, maps.pool, sizeof f.pool);
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &f);
}

}  // namespace nr::render
