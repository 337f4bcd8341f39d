#pragma once
// Screenshots: RGBA frames to PNG files and back, and the check that a frame shows anything at all.

#include <cstdint>
#include <string>
#include <vector>

namespace nr {

class Screenshot {
  public:
    /// Writes a w×h RGBA frame as PNG. `bottomUp`: the rows come bottom row first, as OpenGL reads them.
    static bool savePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
                        bool bottomUp, std::string& error);
    /// Reads a PNG as RGBA, top row first.
    static bool loadPng(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h,
                        std::string& error);
    /// True when every pixel has the same colour (alpha not counted): a frame that drew nothing.
    static bool oneColour(const std::vector<uint8_t>& rgba);
    /// A file name for a screenshot taken now: "nightrescue-YYYYMMDD-HHMMSS.png".
    static std::string timestampedName();
};

}  // namespace nr
