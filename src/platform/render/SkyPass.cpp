/*
 * Draws the sky in three layers: a gradient dome, stars added on top as points, and one blended
 * quad last. init builds the three programs and bakes the dome's rings and the star list into
 * vertex buffers; draw binds them in that fixed order, and release deletes them. The stars come
 * from hashing the cells of a flat grid and turning the chosen cells into directions, so no random
 * source is involved. init must have succeeded before draw is called.
 */
#include "platform/render/SkyPass.h"

#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shaders.h"
#include "platform/render/WorldPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

namespace nr::render {

namespace {

// Heights (the y of a direction) of the dome's rings: close together where the gradient turns fast,
// over the horizon's haze.
constexpr float kRings[] = {-1.0f, -0.4f, -0.15f, -0.06f, -0.02f, 0.0f,  0.02f, 0.05f, 0.09f,
                            0.14f, 0.2f,  0.27f,  0.35f,  0.45f,  0.57f, 0.7f,  0.85f, 1.0f};
constexpr int kSegments = 24;

float fract(float v) {
    return v - std::floor(v);
}

// The star field's hash of a cell, as the sky shader had it.
float hash12(float x, float y) {
    // x feeds two of the three terms, and the shared sum d then ties each of them to both
    // coordinates. The result depends on nothing but the cell, so the same stars come out each
    // time.
    float qx = fract(x * 0.1031f), qy = fract(y * 0.1031f), qz = fract(x * 0.1031f);
    const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
    qx += d, qy += d, qz += d;
    return fract((qx + qy) * qz);
}

// The direction whose star-grid point is (sx, sz): st = d.xz * 70 / (d.y + 0.35), |d| = 1.
Vec3 gridDirection(float sx, float sz) {
    const float len = std::sqrt(sx * sx + sz * sz);
    // The grid's centre is straight up; returning here also keeps the division by len below from
    // meeting zero.
    if (len < 1e-6f) return {0, 1, 0};
    const float s = len / 70, s2 = s * s;
    // With s = len / 70 the flat part of d is s * (y + 0.35), and |d| = 1 turns that into a
    // quadratic in y. The positive root is the upper sky: len = 70 gives a = 2, b = 0.7, c =
    // -0.8775 and y = 0.51.
    const float a = s2 + 1, b = 0.7f * s2, c = 0.1225f * s2 - 1;
    const float y = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
    const float flat = s * (y + 0.35f) / len;
    return {sx * flat, y, sz * flat};
}

// Uploaded as it stands: attribute 0 reads dir, attribute 1 reads the four floats from size on, so
// their order and the lack of gaps matter.
struct Star {
    float dir[3];
    float size, phase, speed, warmth;  // size: the dot's diameter in radians
};

std::vector<Star> starField() {
    // One star in forty cells of the grid, within the part of the sky the stars show in (above 0.05).
    std::vector<Star> out;
    // At the lowest height kept, 0.05, the grid point lies 70 * 0.9987 / 0.4 = 174.8 cells out, so
    // 176 covers the whole field.
    const int reach = 176;
    for (int i = -reach; i < reach; ++i) {
        for (int j = -reach; j < reach; ++j) {
            const float h = hash12(float(i), float(j));
            if (h < 0.975f) continue;
            const Vec3 d = gridDirection(float(i) + 0.5f, float(j) + 0.5f);
            if (d.y < 0.05f) continue;
            const Vec3 next = gridDirection(float(i) + 1.5f, float(j) + 0.5f);
            // The angle between this cell's centre and the next one's along x, in radians. It
            // turns the radius below, given in cells, into an angle; the clamp keeps rounding from
            // handing acos a value above 1.
            const float cell = std::acos(std::clamp(dot(d, next), -1.0f, 1.0f));
            // The multipliers spread the narrow range of h that passed the test (0.975 to 1) into
            // differing fractions. The radius runs from 0.18 of a cell down to 0.1.
            const float radius = 1 / std::sqrt(30 + 70 * fract(h * 91));  // in cells, where it fades out
            out.push_back({{d.x, d.y, d.z},
                           2 * radius * cell,
                           fract(h * 37),
                           0.15f + 0.3f * fract(h * 53),
                           fract(h * 17)});
        }
    }
    return out;
}

}  // namespace

bool SkyPass::init(std::string& error) {
    if (!dome_.build("sky", withFrameBlock(shaders::kSkyVertex), shaders::kSkyFragment, "", error) ||
        !stars_.build("stars", withFrameBlock(shaders::kStarVertex), shaders::kStarFragment, "", error) ||
        !moon_.build("moon", withFrameBlock(shaders::kMoonVertex), withFrameBlock(shaders::kMoonFragment), "",
                     error))
        return false;
    for (GlProgram* p : {&dome_, &stars_, &moon_}) p->bindBlock("Frame", 0);
    pixelsPerRadian_ = stars_.loc("uPixelsPerRadian");

    std::vector<float> dirs;
    for (float y : kRings) {
        const float r = std::sqrt(std::max(0.0f, 1 - y * y));
        for (int k = 0; k < kSegments; ++k) {
            const float a = float(k) * 2 * kPi / float(kSegments);
            dirs.insert(dirs.end(), {r * std::cos(a), y, r * std::sin(a)});
        }
    }
    std::vector<uint32_t> idx;
    for (uint32_t ring = 0; ring + 1 < std::size(kRings); ++ring) {
        for (uint32_t k = 0; k < kSegments; ++k) {
            // The modulo joins the last segment to the first, so the ring closes without a doubled
            // column of corners: after k = 23 comes 0.
            const uint32_t a = ring * kSegments + k, b = ring * kSegments + (k + 1) % kSegments;
            idx.insert(idx.end(), {a, b, a + kSegments, b, b + kSegments, a + kSegments});
        }
    }
    domeIndices_ = GLsizei(idx.size());
    glGenVertexArrays(1, &domeVao_);
    glBindVertexArray(domeVao_);
    glGenBuffers(1, &domeVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, domeVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(dirs.size() * sizeof(float)), dirs.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &domeEbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeEbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);

    const std::vector<Star> stars = starField();
    starCount_ = GLsizei(stars.size());
    glGenVertexArrays(1, &starVao_);
    glBindVertexArray(starVao_);
    glGenBuffers(1, &starVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, starVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stars.size() * sizeof(Star)), stars.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Star), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Star),
                          reinterpret_cast<void*>(offsetof(Star, size)));
    // The moon's array has no buffers or attributes; its draw supplies four vertex numbers and
    // nothing else.
    glGenVertexArrays(1, &moonVao_);
    glBindVertexArray(0);
    return true;
}

void SkyPass::release() {
    dome_.release();
    stars_.release();
    moon_.release();
    GLuint vaos[] = {domeVao_, starVao_, moonVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {domeVbo_, domeEbo_, starVbo_};
    glDeleteBuffers(3, buffers);
    domeVao_ = starVao_ = moonVao_ = domeVbo_ = domeEbo_ = starVbo_ = 0;
}

void SkyPass::draw(const View& v, RenderStats& stats) {
    // The sky must not write depth. Culling goes off too, as the dome is seen from inside; it is
    // switched on again at the end.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    dome_.use();
    glBindVertexArray(domeVao_);
    glDrawElements(GL_TRIANGLES, domeIndices_, GL_UNSIGNED_INT, nullptr);
    glEnable(GL_BLEND);
    if (starCount_ > 0) {
        // Pixels per radian at the middle of the view, for the stars' size.
        stars_.use();
        // m[5] is the cotangent of half the vertical field of view: at 90 degrees it is 1, and a
        // view 720 high has 360 pixels per radian.
        glUniform1f(pixelsPerRadian_, 0.5f * float(v.h) * v.proj.m[5]);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindVertexArray(starVao_);
        glDrawArrays(GL_POINTS, 0, starCount_);
        glDisable(GL_PROGRAM_POINT_SIZE);
    }
    moon_.use();
    // The moon's colour is taken as already multiplied by its alpha, so it can cover the stars
    // behind it as well as add a glow.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(moonVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    stats.drawCalls += 3;
    stats.triangles += domeIndices_ / 3 + 2;
}

}  // namespace nr::render
