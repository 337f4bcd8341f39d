#pragma once
// The 2D overlay, always at the window's full size: the mini-map's window of the city map (unless a
// canvas shows it in an image of its own), the canvases by sorting order with the focus ring, and the
// immediate-mode GUI when no other painter draws it.

#include "platform/render/OverlayRenderer.h"

#include <string>

namespace nr {
class Engine;
struct MiniMapRequest;
struct RenderStats;
}  // namespace nr

namespace nr::render {

class MiniMapPass;
class SceneCache;

class OverlayPass {
  public:
    void prepare(const std::string& fontDir, const std::string& pictureDir) {
        overlay_.prepare(fontDir, pictureDir);
    }
    bool init(const std::string& fontDir, const std::string& pictureDir, std::string& error) {
        return overlay_.init(fontDir, pictureDir, error);
    }
    void release() { overlay_.shutdown(); }
    const OverlayRenderer& renderer() const { return overlay_; }
    void setGuiDrawnElsewhere(bool elsewhere) { guiElsewhere_ = elsewhere; }

    /// Paints and draws the overlay over a window of w x h pixels; `map` is the request of the mini-map
    /// shown this frame (nullptr: none).
    void draw(Engine& engine, const SceneCache& active, const SceneCache& persistent,
              const MiniMapPass& minimap, const MiniMapRequest* map, int w, int h, RenderStats& stats);

  private:
    OverlayRenderer overlay_;
    bool guiElsewhere_ = false;
};

}  // namespace nr::render
