/*
 * Adds up the light that lamps throw on flat ground at height 0, texel by texel, and turns the
 * sums into bytes. Baking fixes the map's origin, texel size and extent, then hands out the lit
 * area in bands without keeping it. Each later update recomputes one rectangle from both fixed and
 * moving lights, covering where the moving ones were and where they are now. Baking has to come
 * first, and a caller that skips an update's patch is left with old light in its copy.
 */
#include "platform/render/LightPoolMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nr::render {

namespace {

uint8_t toByte(float v) {
    // Light 1 is stored as 128 and anything from 2 upwards as 255.
    return uint8_t(std::lround(std::clamp(v / LightPoolMap::kScale, 0.0f, 1.0f) * 255));
}

TexelRect unite(const TexelRect& a, const TexelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.z0, b.z0), std::max(a.x1, b.x1), std::max(a.z1, b.z1)};
}

}  // namespace

TexelRect LightPoolMap::footprint(const PoolLight& l) const {
    const float h = l.position.y, r = l.range;
    if (!(r > 0) || h <= 0 || h >= r) return {};  // below the ground, or too high to reach it
    // The circle where the light's sphere cuts the ground: range 10 at height 6 reaches 8 m.
    const float reach = std::sqrt(r * r - h * h);
    TexelRect t{int(std::floor((l.position.x - reach - originX_) / texel_)),
                int(std::floor((l.position.z - reach - originZ_) / texel_)),
                int(std::floor((l.position.x + reach - originX_) / texel_)) + 1,
                int(std::floor((l.position.z + reach - originZ_) / texel_)) + 1};
    // A light wholly off the map ends up with an empty rectangle, which the loops and unite then
    // pass over.
    t.x0 = std::clamp(t.x0, 0, width_), t.x1 = std::clamp(t.x1, 0, width_);
    t.z0 = std::clamp(t.z0, 0, height_), t.z1 = std::clamp(t.z1, 0, height_);
    return t;
}

void LightPoolMap::splat(const PoolLight& l, const TexelRect& into, std::vector<float>& light) const {
    const TexelRect t = footprint(l);
    const float h = l.position.y, r2 = l.range * l.range;
    const bool spot = l.cosHalfAngle >= -1;
    // The edge of the cone fades over the outer 30% in cosine: a half angle of 60 degrees gives
    // 0.5 for no light and 0.65 for full light.
    const float e0 = l.cosHalfAngle, e1 = e0 + (1 - e0) * 0.3f;
    const int stride = into.x1 - into.x0;
    for (int tz = std::max(t.z0, into.z0); tz < std::min(t.z1, into.z1); ++tz) {
        for (int tx = std::max(t.x0, into.x0); tx < std::min(t.x1, into.x1); ++tx) {
            float dx = l.position.x - (originX_ + (float(tx) + 0.5f) * texel_);
            float dz = l.position.z - (originZ_ + (float(tz) + 0.5f) * texel_);
            float d2 = dx * dx + h * h + dz * dz;
            float f = 1 - d2 / r2;
            if (f <= 0) continue;
            // The footprint has ruled out heights of zero or less, so d is above 0. Straight under
            // a lamp at height 6 with range 10, f is 0.64 and k is 0.64 * 0.64 * 1 = 0.41.
            float d = std::sqrt(d2);
            // The fall-off of Light::attenuationAt, on an upward surface.
            float k = f * f * (h / d);
            if (spot) {
                // dx and dz point from the texel to the light, hence the minus signs; the light's
                // direction must have unit length for this to be a cosine.
                float c = (-dx * l.direction.x - h * l.direction.y - dz * l.direction.z) / d;
                float s = std::clamp((c - e0) / std::max(e1 - e0, 1e-4f), 0.0f, 1.0f);
                k *= s * s * (3 - 2 * s);
            }
            float* p = &light[(size_t(tz - into.z0) * size_t(stride) + size_t(tx - into.x0)) * 3];
            p[0] += l.color.r * k, p[1] += l.color.g * k, p[2] += l.color.b * k;
        }
    }
}

void LightPoolMap::compose(const TexelRect& rect, const std::vector<PoolLight>& moving,
                           std::vector<uint8_t>& out) {
    const int w = rect.x1 - rect.x0, h = rect.z1 - rect.z0;
    // Sums are kept in floats and clamped only at the end, so the order of the lights does not
    // decide where a texel saturates.
    scratch_.assign(size_t(w) * size_t(h) * 3, 0.0f);
    for (const std::vector<PoolLight>* lights : {&std::as_const(fixed_), &moving})
        for (const PoolLight& l : *lights) splat(l, rect, scratch_);
    out.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        for (size_t c = 0; c < 3; ++c) out[i * 4 + c] = toByte(scratch_[i * 3 + c]);
        out[i * 4 + 3] = 255;
    }
}

void LightPoolMap::bake(const std::vector<PoolLight>& fixed, const Sink& sink, float texel, int maxSide) {
    float x0 = -100, z0 = -100, x1 = 100, z1 = 100;
    for (const PoolLight& l : fixed) {
        x0 = std::min(x0, l.position.x - l.range), x1 = std::max(x1, l.position.x + l.range);
        z0 = std::min(z0, l.position.z - l.range), z1 = std::max(z1, l.position.z + l.range);
    }
    // The texel size is a divisor, so it may not be zero. The loop then coarsens it to fit: 200 m
    // at 0.1 m needs 2000 texels, at 0.125 m 1600, and at 0.15625 m 1280, which is within 1536.
    texel_ = std::max(0.05f, texel);
    maxSide = std::max(1, maxSide);
    while (std::max(x1 - x0, z1 - z0) / texel_ > float(maxSide)) texel_ *= 1.25f;
    // Origin, texel size and extent must be set before footprint is called below, as it reads them
    // all.
    originX_ = x0, originZ_ = z0;
    width_ = std::clamp(int(std::ceil((x1 - x0) / texel_)), 1, maxSide);
    height_ = std::clamp(int(std::ceil((z1 - z0) / texel_)), 1, maxSide);
    fixed_ = fixed;
    // Forgets the old patch, whose texel positions belong to the previous map.
    moved_ = patched_ = {};
    // Only where some lamp reaches: the rest of the map is dark, and the sink's map starts dark.
    TexelRect lit;
    for (const PoolLight& l : fixed_) lit = unite(lit, footprint(l));
    std::vector<uint8_t> band;
    constexpr int kBand = 64;
    // Working in bands keeps the float buffer to 64 rows at most, however tall the lit area is.
    // With no lit texel the sink is never called.
    for (int z = lit.z0; z < lit.z1; z += kBand) {
        const TexelRect rect{lit.x0, z, lit.x1, std::min(lit.z1, z + kBand)};
        compose(rect, {}, band);
        if (sink) sink(rect, band.data());
    }
    // Swapping with an empty vector gives the memory back, which clear would not.
    std::vector<uint8_t>().swap(patch_);
    std::vector<float>().swap(scratch_);
}

TexelRect LightPoolMap::update(const std::vector<PoolLight>& moving) {
    TexelRect now;
    // One rectangle encloses every moving light, so two that are far apart also have all the
    // texels between them recomputed.
    for (const PoolLight& l : moving) now = unite(now, footprint(l));
    // The fixed lights where the moving ones were, and both where they are now.
    const TexelRect changed = unite(moved_, now);
    // Only the new footprint is remembered, because the rest of the changed area goes back to
    // fixed light in this call.
    moved_ = now;
    patched_ = changed;
    if (changed.empty()) {
        patch_.clear();
        return changed;
    }
    compose(changed, moving, patch_);
    return changed;
}

Color LightPoolMap::at(float x, float z) const {
    const int tx = int(std::floor((x - originX_) / texel_)), tz = int(std::floor((z - originZ_) / texel_));
    if (tx < 0 || tz < 0 || tx >= width_ || tz >= height_) return Color::black();
    uint8_t px[4];
    if (tx >= patched_.x0 && tx < patched_.x1 && tz >= patched_.z0 && tz < patched_.z1) {
        std::copy_n(&patch_[(size_t(tz - patched_.z0) * size_t(patched_.x1 - patched_.x0) +
                             size_t(tx - patched_.x0)) *
                            4],
                    4, px);
    } else {
        // The baked map is not kept here, so one texel is computed again from the fixed lights,
        // with the same rounding to bytes.
        std::vector<float> light(3, 0.0f);
        for (const PoolLight& l : fixed_) splat(l, {tx, tz, tx + 1, tz + 1}, light);
        for (int c = 0; c < 3; ++c) px[c] = toByte(light[size_t(c)]);
    }
    return {float(px[0]) / 255 * kScale, float(px[1]) / 255 * kScale, float(px[2]) / 255 * kScale, 1};
}

}  // namespace nr::render
