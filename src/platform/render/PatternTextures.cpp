/*
 * Keeps the patterns in one mipmapped texture array and fills a layer when it is first asked for.
 * init() reserves the storage and must come first; ensure() then generates the missing layers in
 * parallel on the CPU, uploads them from the calling thread and records each one's mean and
 * readiness. ensureFor() gathers the layers that instances need and passes them to ensure().
 */
#include "platform/render/PatternTextures.h"

#include "platform/render/ParallelFor.h"
#include "platform/render/ProceduralTexture.h"

#include <algorithm>

namespace nr::render {

void PatternTextures::init() {
    // Storage for every pattern; a pattern is drawn the first time something uses it.
    const int size = ProceduralTexture::kSize, layers = int(ProceduralTexture::all().size());
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    int levels = 0;
    // Halves down to a single texel: a size of 4 gives levels of 4, 2 and 1, so levels ends at 3
    // and the highest level is 2.
    for (int s = size; s >= 1; s /= 2, ++levels)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, s, s, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Unfiltered, from the nearest mip level: a filtered read costs the software rasteriser three times
    // as much, and the patterns are soft and dim enough at night that the texels do not show.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ready_.assign(size_t(layers), false);
    mean_.assign(size_t(layers), Color::white());
    // Comes last because ensure() needs the texture and the ready flags; layer 0 is thus drawn
    // from the start.
    ensure({0});
}

void PatternTextures::release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    ready_.clear();
}

// Skips layers out of range, already drawn or repeated: with 0 drawn, {0, 2, 2, -1} leaves just 2.
void PatternTextures::ensure(const std::vector<int>& wanted) {
    std::vector<int> missing;
    for (int l : wanted)
        if (l >= 0 && size_t(l) < ready_.size() && !ready_[size_t(l)] &&
            std::find(missing.begin(), missing.end(), l) == missing.end())
            missing.push_back(l);
    if (missing.empty()) return;
    std::vector<std::vector<TextureImage>> images(missing.size());
    // Each call writes only its own slot of images, so no lock is needed, and GL calls stay out of
    // the worker threads.
    parallelFor(int(missing.size()), [&](int i) {
        TextureImage top = ProceduralTexture::generate(missing[size_t(i)]);
        images[size_t(i)] = ProceduralTexture::mipChain(top);
        // The full-size image goes in front so that the position in the list is the mip level; it
        // is moved only after the chain was made from it.
        images[size_t(i)].insert(images[size_t(i)].begin(), std::move(top));
    });
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    for (size_t i = 0; i < missing.size(); ++i) {
        for (size_t level = 0; level < images[i].size(); ++level) {
            const TextureImage& img = images[i][level];
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, GLint(level), 0, 0, missing[i], img.size, img.size, 1,
                            GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        }
        const std::vector<uint8_t>& last = images[i].back().rgba;  // the 1 x 1 level
        mean_[size_t(missing[i])] = {last[0] / 255.0f, last[1] / 255.0f, last[2] / 255.0f, last[3] / 255.0f};
        ready_[size_t(missing[i])] = true;
    }
}

void PatternTextures::ensureFor(const std::vector<InstanceRecord>& records) {
    std::vector<int> want;
    for (const InstanceRecord& r : records)
        if (r.kind == ShaderKind::Standard && !ready_[size_t(r.data.params[0])])
            want.push_back(int(r.data.params[0]));
    ensure(want);
}

Color PatternTextures::mean(int layer) const {
    return layer >= 0 && size_t(layer) < mean_.size() ? mean_[size_t(layer)] : Color::white();
}

}  // namespace nr::render
