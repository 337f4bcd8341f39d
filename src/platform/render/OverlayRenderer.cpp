/*
 * Builds one texture out of the picture and font atlases and draws the painter's batch with it, a
 * command at a time. The pixels are made on worker threads without GL; init() waits for them,
 * uploads them and sets up the program and buffers on the calling thread. Each frame then runs
 * begin(), painting into the batch, and draw(). When the layer cache is ready, draw() repaints the
 * kept layer only if it is stale, and puts it between the map's window and the live commands.
 */
#include "platform/render/OverlayRenderer.h"

#include "platform/render/Shaders.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <future>
#include <vector>

namespace nr::render {

// The painter is declared after the font, sprites and batch, so those are already constructed when
// it is given them.
OverlayRenderer::OverlayRenderer() : painter_(font_, sprites_, batch_) {}

OverlayRenderer::~OverlayRenderer() {
    if (prepared_.valid()) prepared_.wait();  // the thread writes into this object
}

void OverlayRenderer::prepare(const std::string& fontDir, const std::string& pictureDir) {
    // A future still waiting to be collected means the work is under way or done, so init() can
    // call this again without starting it twice.
    if (prepared_.valid()) return;
    // The folder names are captured by value because the caller's strings may be gone before the
    // thread reads them.
    prepared_ = std::async(std::launch::async, [this, fontDir, pictureDir] {
        // The font rasterises while the pictures paint.
        auto font = std::async(std::launch::async, [&] {
            return font_.load(fontDir + "/DejaVuSans.ttf", fontDir + "/DejaVuSans-Bold.ttf", prepareError_);
        });
        sprites_.build(pictureDir);
        // compose() reads both atlases, so the font has to be finished first. On failure
        // prepareError_ holds the reason, read only after the future has been collected.
        if (!font.get()) return false;
        compose();
        return true;
    });
}

void OverlayRenderer::compose() {
    // Both atlases in one texture, the pictures' rows in use above the font's coverage (as the alpha of
    // white): one texture read per pixel, and no texels kept for the atlas's empty shelves.
    const int sw = sprites_.size(), used = std::max(1, sprites_.usedHeight()), fw = font_.width(),
              fh = font_.height();
    // With pictures 1024 wide using 300 rows and a font of 512 x 512, the joint atlas is 1024 x
    // 812.
    atlasW_ = std::max(sw, fw), atlasH_ = used + fh;
    const size_t w = size_t(atlasW_);
    // Starting from zero leaves the strip beside the narrower atlas transparent.
    atlasPixels_.assign(w * size_t(atlasH_) * 4, 0);
    for (int y = 0; y < used; ++y)
        std::copy_n(&sprites_.pixels()[size_t(y) * size_t(sw) * 4], size_t(sw) * 4,
                    &atlasPixels_[size_t(y) * w * 4]);
    for (int y = 0; y < fh; ++y) {
        const uint8_t* coverage = &font_.pixels()[size_t(y) * size_t(fw)];
        uint8_t* p = &atlasPixels_[size_t(used + y) * w * 4];
        for (int x = 0; x < fw; ++x, p += 4) p[0] = p[1] = p[2] = 255, p[3] = coverage[x];
    }
    // Both are copied by now, and the areas below use only the sizes read at the top.
    sprites_.releasePixels();
    font_.releasePixels();
    // Where each atlas sits in it: (u, v) = offset + scale * (u, v) of the atlas's own coordinates.
    spriteArea_[0] = 0, spriteArea_[1] = float(sw) / float(atlasW_);
    // A picture's v is a share of the full square side, not of the rows in use, so the scale is
    // side over height. With 1024 over 812, v = 0.25 (row 256) becomes 0.315, which is row 256 of
    // 812.
    spriteArea_[2] = 0, spriteArea_[3] = float(sw) / float(atlasH_);
    fontArea_[0] = 0, fontArea_[1] = float(fw) / float(atlasW_);
    // The font starts below the pictures' rows: in the same example its offset is 300 / 812 and
    // its scale 512 / 812.
    fontArea_[2] = float(used) / float(atlasH_), fontArea_[3] = float(fh) / float(atlasH_);
}

// Needs a current GL context. A failed font load or shader build returns false with the reason in
// error; a failing layer cache does not.
bool OverlayRenderer::init(const std::string& fontDir, const std::string& pictureDir, std::string& error) {
    prepare(fontDir, pictureDir);
    if (!prepared_.get()) {
        error = prepareError_;
        return false;
    }
    for (const std::string& p : sprites_.problems()) logError("{}", p);
    if (!program_.build("ui", shaders::kUiVertex, shaders::kUiFragment, "", error)) return false;
    program_.use();
    // Texture unit 3 is the one draw() binds the atlas or the map to; the two must agree.
    glUniform1i(program_.loc("uAtlas"), 3);
    screenLoc_ = program_.loc("uScreen");
    glUniform4fv(program_.loc("uSpriteArea"), 1, spriteArea_);
    glUniform4fv(program_.loc("uFontArea"), 1, fontArea_);

    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasW_, atlasH_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlasPixels_.data());
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(atlasPixels_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer's binding is stored in the vertex array, so it must be bound while vao_ is,
    // and draw() gets it back by binding vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, mode)));
    glBindVertexArray(0);
    std::string layerError;
    cacheReady_ = cache_.init(layerError);  // without it, the overlay is drawn whole every frame
    return true;
}

void OverlayRenderer::shutdown() {
    program_.release();
    cache_.release();
    cacheReady_ = false;
    if (atlasTex_) glDeleteTextures(1, &atlasTex_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // Zeroed names make a second call harmless and make draw() return early; the remembered buffer
    // sizes go too, since they belonged to the deleted buffers.
    atlasTex_ = vbo_ = ebo_ = vao_ = 0;
    vboBytes_ = eboBytes_ = 0;
}

// Maps the picture's corners from its own atlas into the joint one. A border of 8 on a picture 32
// wide gives a share of 0.25; a width of zero gives 0 rather than a division by zero.
bool OverlayRenderer::picture(std::string_view name, GLuint& texture, float uv[4], float& borderShare) const {
    const Sprite& s = sprites_.find(name);
    borderShare = s.w > 0 ? s.border / float(s.w) : 0;
    texture = atlasTex_;
    uv[0] = spriteArea_[0] + spriteArea_[1] * s.u0, uv[1] = spriteArea_[2] + spriteArea_[3] * s.v0;
    uv[2] = spriteArea_[0] + spriteArea_[1] * s.u1, uv[3] = spriteArea_[2] + spriteArea_[3] * s.v1;
    return sprites_.has(name);
}

void OverlayRenderer::begin() {
    batch_.clear();
}

int OverlayRenderer::draw(int w, int h, GLuint minimapTexture, size_t liveFrom) {
    // Nothing painted, or no GL objects: returns before any GL state is touched.
    if (batch_.indices().empty() || !vao_) return 0;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with a factor of one so that a transparent target gathers true coverage: a
    // half-opaque pixel leaves alpha 0.5 there, not 0.25, while its colour is stored already
    // multiplied by alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    program_.use();
    glUniform2f(screenLoc_, float(w), float(h));
    glBindVertexArray(vao_);
    // Orphan the buffers each frame so the driver never waits on the last frame's copy.
    size_t vb = batch_.vertices().size() * sizeof(UiVertex), ib = batch_.indices().size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The store keeps the largest size needed so far, so a smaller frame does not shrink it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max(vb, vboBytes_)), nullptr, GL_STREAM_DRAW);
    vboBytes_ = std::max(vb, vboBytes_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), batch_.vertices().data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max(ib, eboBytes_)), nullptr, GL_STREAM_DRAW);
    eboBytes_ = std::max(ib, eboBytes_);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), batch_.indices().data());

    const std::vector<UiCommand>& cmds = batch_.commands();
    int calls = 0;
    auto run = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const UiCommand& c = cmds[i];
            // Without a map picture its commands are skipped and not counted.
            if (c.texture == UiTexture::Minimap && !minimapTexture) continue;
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D, c.texture == UiTexture::Minimap ? minimapTexture : atlasTex_);
            // first counts indices and GL wants bytes: index 6 starts at byte 24.
            glDrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(c.first) * sizeof(uint32_t)));
            ++calls;
        }
    };
    // The mini-map's window is painted first and moves every frame; what lies above it is kept in the
    // layer (a map painted among the canvases is drawn with them, the old way).
    size_t first = 0;
    while (first < cmds.size() && cmds[first].texture == UiTexture::Minimap) ++first;
    // The default liveFrom lies far past the end and clamps to the command count, leaving no live
    // part. The lower bound keeps the leading map commands out of the layer.
    const size_t live = std::clamp(liveFrom, first, cmds.size());
    const bool layered =
        cacheReady_ && std::none_of(cmds.begin() + long(first), cmds.begin() + long(live),
                                    [](const UiCommand& c) { return c.texture == UiTexture::Minimap; });
    if (!layered) {
        run(0, cmds.size());
    } else {
        // The layer is painted from the buffers uploaded above, with the program and vertex array
        // still bound, so this has to come before composite().
        if (cache_.stale(batch_, first, live, w, h)) {
            cache_.begin(batch_, first, live, w, h);
            run(first, live);
            cache_.end();
            glViewport(0, 0, w, h);
        }
        run(0, first);
        calls += cache_.composite(w, h);
        // Compositing has a program and vertex array of its own, so the batch's blending, program
        // and vertex array are set again for the live commands.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program_.use();
        glBindVertexArray(vao_);
        run(live, cmds.size());
    }
    glBindVertexArray(0);
    // Blending goes off and depth writes come back on; depth testing and face culling stay off,
    // for the next pass to set as it needs.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace nr::render
