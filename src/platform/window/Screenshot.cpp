/*
 * Converts between PNG files and tightly packed RGBA buffers of four bytes a pixel, using the stb
 * libraries compiled privately into this unit. Saving and loading report failure through a false
 * result and an error text.
 */
#include "platform/window/Screenshot.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace nr {

bool Screenshot::savePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
                         bool bottomUp, std::string& error) {
    // The sizes are widened before multiplying, so large frames do not overflow int. A 2x2 frame
    // needs 16 bytes; a longer buffer passes and its tail is ignored.
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
        error = "no frame to save";
        return false;
    }
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> flipped;
    if (bottomUp) {
        flipped.resize(stride * size_t(h));
        // With h = 3, output row 0 comes from input row 2, row 1 from itself and row 2 from row 0.
        for (int y = 0; y < h; ++y)
            std::memcpy(&flipped[size_t(y) * stride], &rgba[size_t(h - 1 - y) * stride], stride);
    }
    const uint8_t* rows = bottomUp ? flipped.data() : rgba.data();
    if (!stbi_write_png(path.c_str(), w, h, 4, rows, int(stride))) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Screenshot::loadPng(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h,
                         std::string& error) {
    int n = 0;
    // The 4 makes stb expand the pixels to RGBA whatever the file holds; n receives the file's own
    // channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error =
            "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return false;
    }
    rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

bool Screenshot::oneColour(const std::vector<uint8_t>& rgba) {
    // Compares every later pixel with the first, red, green and blue only. An empty buffer or a
    // single pixel therefore counts as one colour.
    for (size_t i = 4; i + 3 < rgba.size(); i += 4)
        if (std::memcmp(&rgba[i], &rgba[0], 3) != 0) return false;
    return true;
}

std::string Screenshot::timestampedName() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // Fills the local tm instead of the static one that localtime() shares between callers.
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "nightrescue-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}

}  // namespace nr
