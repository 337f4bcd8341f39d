/*
 * Copies the default framebuffer's back buffer into memory, makes every pixel opaque and flips the
 * rows; it needs a current GL context and leaves framebuffer 0 bound for reading.
 */
#include "platform/render/BackBuffer.h"

#include <epoxy/gl.h>

#include <cstring>

namespace nr::render {

std::vector<uint8_t> readBackBuffer(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    // GL rows start at the bottom; pictures start at the top.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    // An odd height leaves its middle row in place: h = 5 swaps rows 0 and 4, then 1 and 3.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = px.data() + size_t(y) * row;
        uint8_t* b = px.data() + size_t(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return px;
}

}  // namespace nr::render
