#pragma once
// Playing in a window: what `nightrescue` does when started without --headless.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nr {

class Engine;

struct WindowOptions {
    std::string contentDir;
    std::string dataDir;  // resolved; screenshots taken with F12 go to its "screenshots" folder
    std::string scene;    // empty: build index 0 (the splash)
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool mute = false;
    uint32_t seed = 1;
    /// Stop after this many frames (start-up measurements, smoke runs); -1 plays until the window closes.
    int frames = -1;
    /// With `frames`: the last frame is saved here as PNG, and a run without a window fails.
    std::string screenshot;
    /// When set, starts the first scene itself instead of `scene` (the demo); false when it could not.
    std::function<bool(Engine&)> start;
    /// When set, called after every frame; false ends the run (the demo is over).
    std::function<bool(Engine&)> afterFrame;
};

/// Reads "WxH" (such as "1280x720"); false when the text is not two sizes of 64 to 16384 points.
bool parseWindowSize(std::string_view text, int& width, int& height);

/// Opens the window and plays until it is closed or the game quits; returns the exit code. When no
/// window can be opened it says so in one line and returns what `headlessDemo` returns instead.
int runWindowed(const WindowOptions& options, const std::function<int()>& headlessDemo);

}  // namespace nr
