#pragma once
// The mini-map's picture: the whole static city seen straight down, north up, drawn into a texture again
// only when the city or its lamps change — far cheaper than a second view of the city every frame. A
// mini-map's request picks the window of it that is shown.

#include "platform/look/MiniMapView.h"
#include "platform/render/RenderFrame.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace nr::render {

class MiniMapPass {
  public:
    static constexpr int kSize = 1024;

    void release();
    /// True when the picture must be drawn again for this city and these lamps.
    bool stale(uint64_t cityVersion, uint64_t poolVersion) const;
    /// Binds the picture as the target and gives the view of the city within `min` .. `max` from above;
    /// false (said once) when the picture cannot be drawn.
    bool begin(Vec3 min, Vec3 max, uint64_t cityVersion, uint64_t poolVersion, View& v);
    /// Leaves the picture for the window's framebuffer.
    void end();
    /// The corners of the window a request shows, in the picture's texture coordinates (top left, top
    /// right, bottom right, bottom left); false while there is no picture.
    bool window(const MiniMapRequest& r, float uv[8]) const;
    GLuint texture() const { return valid_ ? tex_ : 0; }
    void invalidate() { valid_ = false; }

  private:
    bool ensureTarget();
    void attachDepth();
    void detachDepth();

    GLuint fbo_ = 0, tex_ = 0, depth_ = 0;
    bool valid_ = false;
    bool failed_ = false;
    uint64_t city_ = 0, pools_ = 0;
    float minX_ = 0, minZ_ = 0, size_ = 1;
};

}  // namespace nr::render
