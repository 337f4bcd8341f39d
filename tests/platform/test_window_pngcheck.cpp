// nr_png_check [--size WxH] FILE...: the window smoke run's checks of its screenshots. Fails when a
// screenshot is missing, cannot be read, or shows one colour only (a window that drew nothing). With
// --size, each must also be that size and reach every corner: a corner left black is a picture drawn
// into less than the window (clipped to an old size).

#include "platform/window/Screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A block at one corner where no pixel holds anything but black.
bool blackCorner(const std::vector<uint8_t>& rgba, int w, int h) {
    const int side = std::min({16, w, h});
    for (int cy : {0, h - side})
        for (int cx : {0, w - side}) {
            bool black = true;
            for (int y = cy; y < cy + side && black; ++y)
                for (int x = cx; x < cx + side && black; ++x) {
                    const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    black = p[0] == 0 && p[1] == 0 && p[2] == 0;
                }
            if (black) return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1, wantW = 0, wantH = 0;
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
        if (std::sscanf(argv[2], "%dx%d", &wantW, &wantH) != 2 || wantW <= 0 || wantH <= 0) {
            std::fprintf(stderr, "nr_png_check: --size wants WxH, not %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: nr_png_check [--size WxH] FILE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        if (!nr::Screenshot::loadPng(argv[i], rgba, w, h, error)) {
            std::fprintf(stderr, "FAIL %s\n", error.c_str());
            ++failed;
        } else if (nr::Screenshot::oneColour(rgba)) {
            std::fprintf(stderr, "FAIL %s: %dx%d, every pixel is #%02x%02x%02x\n", argv[i], w, h, rgba[0],
                         rgba[1], rgba[2]);
            ++failed;
        } else if (wantW && (w != wantW || h != wantH)) {
            std::fprintf(stderr, "FAIL %s: %dx%d, not %dx%d\n", argv[i], w, h, wantW, wantH);
            ++failed;
        } else if (wantW && blackCorner(rgba, w, h)) {
            std::fprintf(stderr, "FAIL %s: %dx%d, a corner is black (the picture is clipped)\n", argv[i], w,
                         h);
            ++failed;
        } else {
            std::printf("ok %s: %dx%d\n", argv[i], w, h);
        }
    }
    return failed ? 1 : 0;
}
