#pragma once
// Reading the window's back buffer: what the renderer and any painter after it (the GUI) drew so far
// this frame, before the swap. Screenshots and the renderer's own read-back both come through here.

#include <cstdint>
#include <vector>

namespace nr::render {

/// The back buffer's w x h pixels, RGBA with full alpha, top row first (empty for an empty size).
std::vector<uint8_t> readBackBuffer(int w, int h);

}  // namespace nr::render
