#pragma once
// The window's renderer (OpenGL 3.3 core): draws the active scene through its cameras by depth — the
// static city in instanced batches, moving objects per frame, the moon or sun with a shadow map, the
// night lights clustered on the ground, sky, fog, glowing transparent effects and particles — then the
// mini-map picture, the canvases and the immediate-mode GUI. Game code never sees GL; the window
// creates the context and calls these.

#include <cstdint>
#include <memory>
#include <string>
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
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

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

    /// The benchmark baseline: the static batches of the active scene, drawn with the same shaders and
    /// lights but nothing else (no culling, shadow pass, sky, moving objects, effects or overlay).
    void drawStaticOnly(Engine& engine, int drawableWidth, int drawableHeight);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace nr
