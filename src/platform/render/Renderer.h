#pragma once
// The window's renderer (OpenGL 3.3 core): draws the active scene through its cameras by depth — the
// static city in instanced batches, moving objects per frame, the moon or sun with a shadow map, the
// night lights clustered on the ground, sky, fog, glowing transparent effects and particles — then the
// mini-map picture, the canvases and the immediate-mode GUI. Game code never sees GL; the window
// creates the context and calls these.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;      // world instances drawn (all views)
    int lights = 0;         // night lights clustered
    int staticBatches = 0;  // batches of the static city, drawn or not
    double ms = 0;          // CPU time of the last drawFrame
    // With NR_RENDER_PROFILE set, the GPU is waited for after each stage and these hold the stages'
    // milliseconds: preparation, shadows, mini-map, opaque city, moving objects, sky, transparent,
    // glows and particles, stretch and overlay.
    static constexpr int kStages = 9;
    double stageMs[kStages] = {};
};

class Renderer {
  public:
    Renderer();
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
    /// sharp): 1 (the default) full size; 0 automatic, stepping between 0.5 and 1 to keep 60 frames a
    /// second on a slow (software) renderer.
    void setResolutionScale(float scale);
    /// The share in use now.
    float resolutionScale() const;

    /// True when another painter (Dear ImGui in the window) draws the immediate-mode GUI: the renderer
    /// then leaves the GUI's record undrawn.
    void setGuiDrawnElsewhere(bool elsewhere);
    /// Where a UI picture lives, for another painter: the GL texture, the picture's corners in it
    /// (u0, v0, u1, v1) and its nine-slice border as a share of its side (0: stretched whole). False
    /// when the name has no picture of its own (the stand-in's then).
    bool picture(std::string_view name, unsigned& texture, float uv[4], float& borderShare) const;

    /// The benchmark baseline: the static batches of the active scene, drawn with the same shaders and
    /// lights but nothing else (no culling, shadow pass, sky, moving objects, effects or overlay).
    void drawStaticOnly(Engine& engine, int drawableWidth, int drawableHeight);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace nr
