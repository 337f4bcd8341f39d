#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context, resizable, aware of high-DPI
// screens (the drawable, in pixels, may be larger than the window, in screen points).

#include <memory>
#include <string>

struct SDL_Window;

namespace nr {

struct WindowConfig {
    std::string title = "Night Rescue";
    int width = 1280, height = 720;  // screen points
    bool fullscreen = false;
    bool vsync = true;  // false: swap as fast as possible (scenario runs)
};

class Window {
  public:
    enum class Failure { None, NoDisplay, NoContext };

    /// Opens the window and makes its context current; nullptr with `failure` and `error` set when
    /// there is no display to open it on (no X or Wayland server) or no GL 3.3 core context.
    static std::unique_ptr<Window> open(const WindowConfig& config, Failure& failure, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    /// Drawable size in pixels (what GL draws into).
    void drawableSize(int& w, int& h) const;
    /// Window size in screen points (what mouse events are measured in).
    void windowSize(int& w, int& h) const;
    /// Drawable pixels per window point (2 on a typical high-DPI screen).
    float pixelRatio() const;

    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    /// To be called when the system reports a new size (the user's resize; setFullscreen calls it):
    /// for the next frames the driver is made to look at the drawable's size again. Mesa's software
    /// renderer looks only when the viewport changes, so a size reported before the window had it (full
    /// screen, where the window manager resizes the window a little later) would keep the picture
    /// clipped to the old size.
    void sizeChanged();
    /// Called before each frame is drawn; does the looking while sizeChanged's frames last.
    void checkDrawableSize();
    /// True when swaps wait for the display's refresh; false means the caller limits the frame rate.
    bool vsync() const { return vsync_; }
    /// Asks for vsync (adaptive first, then plain) or none; returns whether it is on.
    bool setVsync(bool on);
    /// The display's refresh rate in Hz (60 when unknown).
    int refreshRate() const;
    /// Shows the frame drawn into the back buffer.
    void swap();
    /// Starts drawing what was sent so far without waiting for it: a software renderer's threads then
    /// draw the frame while the caller steps the next one, and swap() waits only for what is left.
    void flush();
    /// Hides and captures the cursor (relative mouse motion) or gives it back.
    void setCursorLocked(bool locked);
    bool cursorLocked() const { return cursorLocked_; }
    /// Lets the screen saver run (false) or keeps the screen on (true).
    static void setKeepAwake(bool on);

    /// The video driver SDL uses ("x11", "wayland", ...).
    std::string driver() const;
    /// GL_VERSION and GL_RENDERER of the context, for the log.
    std::string glDescription() const;

  private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;  // where the window was before full screen
    static constexpr int kCheckSizeFrames = 90;
    int checkSizeFrames_ = 0;
    bool vsync_ = false;
    bool cursorLocked_ = false;
};

}  // namespace nr
