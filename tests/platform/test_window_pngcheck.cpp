// nr_png_check FILE...: the window smoke run's last step. Fails when a screenshot is missing, cannot be
// read, or shows one colour only (a window that drew nothing).

#include "platform/window/Screenshot.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nr_png_check FILE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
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
        } else {
            std::printf("ok %s: %dx%d\n", argv[i], w, h);
        }
    }
    return failed ? 1 : 0;
}
