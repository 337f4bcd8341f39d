#pragma once
// The window's renderer (OpenGL 3.3 core): draws the active scene through its cameras by depth — the
// static city spelled out once and culled per view, moving objects per frame, the moon or sun with a
// shadow map, the night lights baked into a light map, sky, fog, glowing transparent effects and
// particles — then the mini-map picture, the canvases and the immediate-mode GUI. Game code never sees
// GL; the window creates the context and calls these. The passes and their order: Renderer.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;      // every triangle sent (all views, shadows and overlay included)
    int instances = 0;      // world instances drawn (all views)
    int lights = 0;         // night lights in the light map
    int staticBatches = 0;  // blocks of the static city, drawn or not
    int cityTriangles = 0;  // of the static city in the camera views, after culling and occlusion
    // With counting on (setCounting): what the city's triangles would be without occlusion, and the
    // opaque fragments shaded per pixel of the main view (the sky's pixels count as none).
    int cityTrianglesUnoccluded = 0;
    double overdraw = 0;
    double ms = 0;  // CPU time of the last drawFrame
    // With NR_RENDER_PROFILE set, the GPU is waited for after each stage and these hold the stages'
    // milliseconds: preparation, shadows, mini-map, opaque city, moving objects, sky, transparent,
    // glows and particles, stretch and overlay.
    static constexpr int kStages = 9;
    double stageMs[kStages] = {};
};

class Renderer {
  public:
    /// `contentDir`: the content folder, whose pictures/ holds the game's picture recipes.
    explicit Renderer(std::string contentDir = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Starts the work of init() that needs no GL context (fonts, UI pictures) on other threads; call
    /// before opening the window to have it done by the time the context is there. Optional.
    void prepare();
    /// Builds shaders, meshes, textures and fonts; call with a current GL 3.3 core context. False with
    /// `error` set when something cannot be built (the window then says so and runs headless).
    bool init(std::string& error);
    /// Draws the active scene (and the objects kept across loads), its canvases and the GUI items of
    /// the last frame, to the default framebuffer of `drawableWidth` x `drawableHeight` pixels.
    void drawFrame(Engine& engine, int drawableWidth, int drawableHeight);
    /// RGBA pixels of the last frame, top row first. Safe after the buffers were swapped: the frame is
    /// drawn again into the back buffer first (the scene has not changed since).
    std::vector<uint8_t> readPixels(int& w, int& h);
    RenderStats stats() const;
    /// Frees the GL objects (with the context still current).
    void shutdown();

    /// Draws the 3D views at this share of the window's size, stretched to it (the overlay stays
    /// sharp): 1 (the default) full size; 0 automatic, between 0.75 and 1 to keep 60 frames a second on a
    /// slow (software) renderer.
    void setResolutionScale(float scale);
    /// The share in use now.
    float resolutionScale() const;
    /// Counts the overdraw and what occlusion saves into the stats (costs a little; for benchmarks).
    void setCounting(bool on);

    /// True when another painter (Dear ImGui in the window) draws the immediate-mode GUI: the renderer
    /// then leaves the GUI's record undrawn.
    void setGuiDrawnElsewhere(bool elsewhere);
    /// Where a UI picture lives, for another painter: the GL texture, the picture's corners in it
    /// (u0, v0, u1, v1) and its nine-slice border as a share of its side (0: stretched whole). False
    /// when the name has no picture of its own (the stand-in's then).
    bool picture(std::string_view name, unsigned& texture, float uv[4], float& borderShare) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace nr
