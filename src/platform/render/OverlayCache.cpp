/*
 * Keeps a range of 2D draw commands painted in a window-sized texture, and lays it over the frame
 * only where their triangles reach. stale() tells by a hash whether the range must be painted
 * again; if so, begin() binds and clears the texture and works out the tiles, the commands are
 * drawn, and end() goes back to the window's framebuffer. composite() then needs only the stored
 * texture and tiles, so it can be repeated while nothing changes.
 */
#include "platform/render/OverlayCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nr::render {

namespace {

constexpr int kTile = 32;

// Positions are window pixels with y downwards, while clip space has y upwards. In an 800 x 600
// window (0, 0) goes to (-1, 1) and (800, 600) to (1, -1).
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform vec2 uScreen;
void main() {
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 330 core
uniform sampler2D uLayer;
out vec4 fragColor;
void main() {
    // Texel for pixel: the layer was painted at the window's size. Premultiplied.
    fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0);
}
)";

// Takes the hash so far and returns it with the new bytes folded in, so calls can be chained. Raw
// bytes are read, so any padding in the data would count too.
uint64_t mix(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

bool OverlayCache::init(std::string& error) {
    if (!program_.build("overlay layer", kVertex, kFragment, "", error)) return false;
    program_.use();
    // Unit 6 must match the one composite() binds the texture to. The program keeps the value, so
    // setting it once is enough.
    glUniform1i(program_.loc("uLayer"), 6);
    screenLoc_ = program_.loc("uScreen");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this moment, so vbo_ must be bound first.
    // begin() later refills the same buffer, which needs no new setup.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    return true;
}

void OverlayCache::release() {
    program_.release();
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    fbo_ = tex_ = vbo_ = vao_ = 0;
    // With the sizes at zero, the next begin() allocates storage for its new texture.
    w_ = h_ = 0;
    valid_ = false;
}

// Follows the indices to the vertices themselves, so the same shapes hash alike even when they sit
// elsewhere in the batch. Of a texture only the value held in the command counts.
uint64_t OverlayCache::hashOf(const Batch2D& batch, size_t first, size_t end) const {
    uint64_t h = 1469598103934665603ull;
    const std::vector<UiVertex>& v = batch.vertices();
    const std::vector<uint32_t>& idx = batch.indices();
    for (size_t c = first; c < end; ++c) {
        const UiCommand& cmd = batch.commands()[c];
        h = mix(h, &cmd.texture, sizeof cmd.texture);
        for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) h = mix(h, &v[idx[i]], sizeof(UiVertex));
    }
    return h;
}

// The new hash is stored even as it is compared, so an answer of true has to be followed by
// begin(); asked again about the same content, a valid layer would pass as fresh.
bool OverlayCache::stale(const Batch2D& batch, size_t first, size_t end, int w, int h) {
    const uint64_t now = hashOf(batch, first, end);
    const bool changed = !valid_ || w != w_ || h != h_ || now != hash_;
    hash_ = now;
    return changed;
}

void OverlayCache::begin(const Batch2D& batch, size_t first, size_t end, int w, int h) {
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &tex_);
    }
    if (w != w_ || h != h_) {
        glBindTexture(GL_TEXTURE_2D, tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has only its base level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        w_ = w, h_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w, h);
    // Fully transparent, so pixels no command paints leave the frame unchanged when the layer is
    // laid over it.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    valid_ = true;

    // The tiles the layer's triangles reach, merged into runs along each row of tiles.
    const int tw = (w + kTile - 1) / kTile, th = (h + kTile - 1) / kTile;
    // The tile counts are rounded up so that a partial tile at the right or bottom edge is
    // included: a width of 100 gives 4 tiles.
    std::vector<uint8_t> covered(size_t(tw) * size_t(th), 0);
    const std::vector<UiVertex>& v = batch.vertices();
    const std::vector<uint32_t>& idx = batch.indices();
    for (size_t c = first; c < end; ++c) {
        const UiCommand& cmd = batch.commands()[c];
        for (uint32_t i = cmd.first; i + 3 <= cmd.first + cmd.count; i += 3) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (int k = 0; k < 3; ++k) {
                const UiVertex& p = v[idx[i + uint32_t(k)]];
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
                y1 = std::max(y1, p.y);
            }
            // The whole bounding box is marked, which may be more than the triangle covers but not
            // less. x from 40 to 70 marks columns 1 and 2.
            const int a0 = std::clamp(int(std::floor(x0)) / kTile, 0, tw - 1),
                      a1 = std::clamp(int(x1) / kTile, 0, tw - 1);
            const int b0 = std::clamp(int(std::floor(y0)) / kTile, 0, th - 1),
                      b1 = std::clamp(int(y1) / kTile, 0, th - 1);
            // The clamping pulls a triangle that lies wholly outside onto the border tiles, so it
            // is dropped before anything is marked.
            if (x1 < 0 || y1 < 0 || x0 > float(w) || y0 > float(h)) continue;
            for (int b = b0; b <= b1; ++b)
                for (int a = a0; a <= a1; ++a) covered[size_t(b) * size_t(tw) + size_t(a)] = 1;
        }
    }
    tiles_.clear();
    for (int b = 0; b < th; ++b) {
        for (int a = 0; a < tw;) {
            if (!covered[size_t(b) * size_t(tw) + size_t(a)]) {
                ++a;
                continue;
            }
            int end = a;
            while (end < tw && covered[size_t(b) * size_t(tw) + size_t(end)]) ++end;
            // A run becomes one rectangle, cut at the window's edge. Columns 1 and 2 of row 0 give
            // x 32 .. 96 and y 0 .. 32 in a large enough window.
            const float x0 = float(a * kTile), x1 = float(std::min(end * kTile, w));
            const float y0 = float(b * kTile), y1 = float(std::min((b + 1) * kTile, h));
            tiles_.insert(tiles_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
            a = end;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(tiles_.size(), 1) * sizeof(float)),
                 tiles_.empty() ? nullptr : tiles_.data(), GL_DYNAMIC_DRAW);
}

void OverlayCache::end() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the number of draw calls made, 0 or 1.
int OverlayCache::composite(int w, int h) {
    if (!valid_ || tiles_.empty()) return 0;
    // The layer's colours are already multiplied by alpha, so they are added as they are and only
    // the frame is scaled. This sets the blend factors but does not switch blending on, which must
    // be done before the call.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(screenLoc_, float(w), float(h));
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glBindVertexArray(vao_);
    // Each vertex takes two floats, so the 12 floats of a run make 6 vertices, or two triangles.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(tiles_.size() / 2));
    glBindVertexArray(0);
    return 1;
}

}  // namespace nr::render
