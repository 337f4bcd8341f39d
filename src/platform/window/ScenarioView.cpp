#include "platform/window/ScenarioView.h"

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/look/Camera.h"
#include "platform/render/BackBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/services/Console.h"
#include "platform/ui/Gui.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/ImGuiGuiBackend.h"
#include "platform/window/MixerBackend.h"
#include "platform/window/Screenshot.h"
#include "platform/window/SdlAudioOutput.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <fstream>

namespace nr {

namespace {

// The view's GUI painter, installed in the engine at attach.
ImGuiGuiBackend* imguiOf(Engine& engine) {
    return dynamic_cast<ImGuiGuiBackend*>(engine.gui().backend());
}

}  // namespace

ScenarioView::ScenarioView() : mixer_(std::make_unique<AudioMixer>()) {}

ScenarioView::~ScenarioView() {
    if (renderer_) renderer_->shutdown();
    renderer_.reset();
    output_.reset();
    window_.reset();
    SDL_Quit();
}

ScenarioWindow ScenarioView::hooks() {
    auto view = std::make_shared<ScenarioView>();
    ScenarioWindow w;
    w.attach = [view](Engine& e) { view->attach(e); };
    w.detach = [view](Engine& e) { view->detach(e); };
    w.screenshot = [view](Engine& e, const std::string& file, std::string& error) {
        return view->screenshot(e, file, error);
    };
    w.resize = [view](Engine& e, int width, int height, std::string& error) {
        return view->resize(e, width, height, error);
    };
    return w;
}

void ScenarioView::attach(Engine& engine) {
    if (!window_ && !windowFailed_) {
        WindowConfig config;
        config.title = "Night Rescue — scenario";
        config.vsync = false;  // frames go as fast as they are played
        Window::Failure failure;
        std::string error;
        window_ = Window::open(config, failure, error);
        if (!window_) {
            windowFailed_ = true;
            logWarning("window: cannot open a window ({}); the scenarios play headless", error);
        }
    }
    if (!window_) return;

    // The context outlives each file's renderer: an error the last one left unread is not the next's.
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;)
        logWarning("window: the last renderer left OpenGL error 0x{:X} unread", unsigned(e));
    renderer_ = std::make_unique<Renderer>(engine.options().contentDir);
    std::string error;
    if (!renderer_->init(error)) {
        logError("window: the renderer cannot start: {}", error);
        renderer_.reset();
        return;
    }
    if (!engine.audio().outputMuted()) {
        if (!audioTried_) {
            audioTried_ = true;
            output_ = SdlAudioOutput::open(*mixer_, error);
            if (!output_) logInfo("window: no sound device ({}); the scenarios play silent", error);
        }
        if (output_) engine.audio().setBackend(std::make_unique<MixerBackend>(*mixer_, ++audioGroup_));
    }
    // Scenarios press the GUI's buttons by caption; the view only draws the GUI, so screenshots show it.
    auto gui = std::make_unique<ImGuiGuiBackend>(
        engine.input(), engine.gui(),
        [r = renderer_.get()](std::string_view name, unsigned& texture, float uv[4], float& border) {
            return r->picture(name, texture, uv, border);
        });
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    gui->setDrawableSize(w, h);
    gui->setPointerEnabled(false);
    renderer_->setGuiDrawnElsewhere(gui->initGl());
    engine.gui().setBackend(std::move(gui));
    engine.drawHook = [this, &engine] { draw(engine); };
}

void ScenarioView::draw(Engine& engine) {
    // Keep the window answering its system; what the player does is not the scenario's input.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    renderer_->drawFrame(engine, w, h);
    if (ImGuiGuiBackend* gui = imguiOf(engine)) gui->render(w, h);
    if (!pendingShot_.empty()) saveShot();
    window_->swap();
    mixer_->reap();
    if (const Camera* cam = Camera::drawing(engine.scene()))
        mixer_->setListener(cam->object()->position(), cam->object()->right());
}

void ScenarioView::saveShot() {
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    // Read before the swap, GUI included (the renderer's read-back would draw the scene alone again).
    std::vector<uint8_t> pixels = render::readBackBuffer(w, h);
    std::string error;
    if (Screenshot::savePng(pendingShot_, pixels, w, h, false, error))
        logInfo("screenshot: {}", pendingShot_);
    else
        logError("screenshot: {}", error);
    pendingShot_.clear();
}

void ScenarioView::detach(Engine& engine) {
    // A screenshot asked for at the end of a file gets the frame as it stands.
    if (renderer_ && !pendingShot_.empty()) draw(engine);
    engine.drawHook = nullptr;
    if (ImGuiGuiBackend* gui = imguiOf(engine)) {
        gui->shutdownGl();
        engine.gui().setBackend(nullptr);
    }
    if (renderer_) renderer_->shutdown();
    renderer_.reset();
}

bool ScenarioView::resize(Engine& engine, int width, int height, std::string& error) {
    if (!window_) {
        error = "no window to size";
        return false;
    }
    SDL_SetWindowSize(window_->sdl(), width, height);
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    if (ImGuiGuiBackend* gui = imguiOf(engine)) gui->setDrawableSize(w, h);
    logInfo("window: {}x{} ({}x{} pixels)", width, height, w, h);
    return true;
}

bool ScenarioView::screenshot(Engine&, const std::string& file, std::string& error) {
    if (!renderer_) {
        error = "no window to take it from";
        return false;
    }
    // Found out now, at the scenario's line, rather than after the frame.
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) {
        error = "cannot write to this file";
        return false;
    }
    pendingShot_ = file;
    return true;
}

}  // namespace nr
