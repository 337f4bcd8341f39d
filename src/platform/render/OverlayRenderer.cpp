#include "platform/render/OverlayRenderer.h"

#include "platform/render/Shaders.h"

namespace nr::render {

OverlayRenderer::OverlayRenderer() : painter_(font_, sprites_, batch_) {}

bool OverlayRenderer::init(const std::string& fontDir, std::string& error) {
    if (!font_.load(fontDir + "/DejaVuSans.ttf", fontDir + "/DejaVuSans-Bold.ttf", error)) return false;
    sprites_.build();
    if (!program_.build("ui", shaders::kUiVertex, shaders::kUiFragment, "", error)) return false;
    program_.use();
    glUniform1i(program_.loc("uSprite"), 3);
    glUniform1i(program_.loc("uFont"), 4);
    screenLoc_ = program_.loc("uScreen");

    glGenTextures(1, &spriteTex_);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites_.size(), sprites_.size(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprites_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &fontTex_);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, mode)));
    glBindVertexArray(0);
    return true;
}

void OverlayRenderer::shutdown() {
    program_.release();
    if (spriteTex_) glDeleteTextures(1, &spriteTex_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    spriteTex_ = fontTex_ = vbo_ = ebo_ = vao_ = 0;
    vboBytes_ = eboBytes_ = 0;
}

void OverlayRenderer::begin() {
    batch_.clear();
}

int OverlayRenderer::draw(int w, int h, GLuint minimapTexture) {
    if (batch_.indices().empty() || !vao_) return 0;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    program_.use();
    glUniform2f(screenLoc_, float(w), float(h));
    glBindVertexArray(vao_);
    // Orphan the buffers each frame so the driver never waits on the last frame's copy.
    size_t vb = batch_.vertices().size() * sizeof(UiVertex), ib = batch_.indices().size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max(vb, vboBytes_)), nullptr, GL_STREAM_DRAW);
    vboBytes_ = std::max(vb, vboBytes_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), batch_.vertices().data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max(ib, eboBytes_)), nullptr, GL_STREAM_DRAW);
    eboBytes_ = std::max(ib, eboBytes_);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), batch_.indices().data());

    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    int calls = 0;
    for (const UiCommand& c : batch_.commands()) {
        GLuint tex = c.texture == UiTexture::Minimap && minimapTexture ? minimapTexture : spriteTex_;
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(c.first) * sizeof(uint32_t)));
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace nr::render
