#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string_view>

namespace nr {

namespace {

// Without a display SDL falls back to drivers that open nothing anyone can see; those count as no
// display unless asked for by name.
bool invisibleDriver(std::string_view driver) {
    if (driver != "offscreen" && driver != "dummy") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || driver != asked;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, Failure& failure, std::string& error) {
    failure = Failure::None;
    // Touch events stay touch events (they drive the on-screen controls with several fingers), and the
    // mouse stays a mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Asked first: SDL's attempts without a display print errors of their own.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        failure = Failure::NoDisplay;
        error = "no X or Wayland display";
        return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure = Failure::NoDisplay;
        error = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || invisibleDriver(driver)) {
        failure = Failure::NoDisplay;
        error = "no X or Wayland display";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  config.width, config.height, flags);
    if (!w->window_) {
        failure = Failure::NoDisplay;
        error = SDL_GetError();
        return nullptr;
    }
    w->fullscreen_ = config.fullscreen;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        failure = Failure::NoContext;
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    if (epoxy_gl_version() < 33) {
        failure = Failure::NoContext;
        error = "OpenGL 3.3 is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    w->setVsync(config.vsync);
    return w;
}

Window::~Window() {
    if (cursorLocked_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

void Window::windowSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
}

float Window::pixelRatio() const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    windowSize(ww, wh);
    drawableSize(dw, dh);
    return ww > 0 ? float(dw) / float(ww) : 1.0f;
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    // The window is also moved and sized by hand: without a window manager to honour the request (a
    // bare X server) it would keep its size while SDL reports the screen's, and draw clipped.
    SDL_Rect screen{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known = display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        if (known) {
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        }
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = on;
    if (!on && windowed_.w > 0) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    sizeChanged();
}

void Window::sizeChanged() {
    checkSizeFrames_ = kCheckSizeFrames;
}

void Window::checkDrawableSize() {
    if (checkSizeFrames_ <= 0) return;
    --checkSizeFrames_;
    GLint bound = 0, vp[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, vp);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, 1, 1);
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
}

bool Window::setVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
        return false;
    }
    // Adaptive vsync tears rather than halving the frame rate when a frame is late.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    // Some drivers accept the call and do not wait anyway; they report an interval of 0.
    if (vsync_ && SDL_GL_GetSwapInterval() == 0) vsync_ = false;
    return vsync_;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::flush() {
    glFlush();
}

void Window::setCursorLocked(bool locked) {
    if (locked == cursorLocked_) return;
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) == 0) cursorLocked_ = locked;
}

void Window::setKeepAwake(bool on) {
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "?";
}

std::string Window::glDescription() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + ", " + str(GL_RENDERER);
}

}  // namespace nr
