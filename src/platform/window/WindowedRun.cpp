#include "platform/window/WindowedRun.h"

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/look/Camera.h"
#include "platform/render/BackBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Advert.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Gui.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/FrameClock.h"
#include "platform/window/ImGuiGuiBackend.h"
#include "platform/window/MixerBackend.h"
#include "platform/window/Screenshot.h"
#include "platform/window/SdlAudioOutput.h"
#include "platform/window/UrlOpener.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInput.h"

#include <SDL.h>

#include <unistd.h>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nr {

namespace {

constexpr double kGuiHeight = 1080;

// Milliseconds since this process started, as the kernel counts it (to 10 ms), or -1.
double msSinceProcessStart() {
    std::ifstream f("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');  // the command name may hold blanks
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i != 22) continue;
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        double startMs = std::stod(field) * 1000.0 / double(sysconf(_SC_CLK_TCK));
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
    }
    return -1;
}

std::string screenshotPath(const std::string& dataDir) {
    namespace fs = std::filesystem;
    fs::path dir = dataDir.empty() ? fs::current_path() : fs::path(dataDir) / "screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / Screenshot::timestampedName()).string();
}

}  // namespace

bool parseWindowSize(std::string_view text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view s, int& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && out >= 64 && out <= 16384;
    };
    int w = 0, h = 0;
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

namespace {

int play(const WindowOptions& o, const std::function<int()>& headlessDemo) {
    // Declared in this order so that each goes before what it uses: the sound device before the mixer
    // it reads, the engine (whose audio feeds the mixer) before the mixer, the renderer before its
    // context.
    AudioMixer mixer;
    WindowConfig config;
    config.width = o.width;
    config.height = o.height;
    config.fullscreen = o.fullscreen;
    Window::Failure failure;
    std::string error;
    std::unique_ptr<Window> window;
    Renderer renderer(o.contentDir);
    renderer.prepare();  // fonts and pictures draw on other threads while the window opens
    window = Window::open(config, failure, error);
    if (window && !renderer.init(error)) {
        error = "the renderer cannot start: " + error;
        window.reset();
    }
    if (!window) {
        if (!o.screenshot.empty()) {
            logError("nightrescue: cannot open a window ({})", error);
            return 1;
        }
        logInfo("nightrescue: cannot open a window ({}); playing the headless demo instead", error);
        return headlessDemo();
    }
    logDebug("window: {} {}x{}, {}, vsync {}", window->driver(), o.width, o.height, window->glDescription(),
             window->vsync() ? "on" : "off");

    EngineOptions eo;
    eo.contentDir = o.contentDir;
    eo.dataDir = o.dataDir;
    eo.headless = false;
    eo.mute = o.mute;
    eo.seed = o.seed;
    Engine engine(eo);
    // Voices go to the mixer from the first scene on; the device itself opens after the first frame
    // (opening it can take longer than the whole start-up should).
    if (!o.mute) engine.audio().setBackend(std::make_unique<MixerBackend>(mixer, 1));
    engine.application().setKeepScreenAwakeHook([](bool on) { Window::setKeepAwake(on); });
    // Full screen and the 3D view's share as the player set them (the game applied the stored values
    // when the engine started); --fullscreen goes full screen for this run whatever is stored.
    if (o.fullscreen) {
        DisplayOptions d = engine.application().display();
        d.fullscreen = true;
        engine.application().setDisplay(d);
    }
    engine.advert().setOpener(openUrlOnDesktop);  // RATE and MORE open the store pages
    WindowInput input(engine, *window);
    // Dear ImGui draws the immediate-mode GUI over the renderer's frame; the GUI owns the backend.
    auto imgui = std::make_unique<ImGuiGuiBackend>(
        engine.input(), engine.gui(),
        [&renderer](std::string_view name, unsigned& texture, float uv[4], float& border) {
            return renderer.picture(name, texture, uv, border);
        });
    ImGuiGuiBackend* gui = imgui.get();
    renderer.setGuiDrawnElsewhere(gui->initGl());
    // Automatic, the 3D views shrink and grow between 0.75 and full size to keep 60 frames a second on a
    // slow (software) renderer; the overlay and the GUI stay sharp.
    engine.application().setDisplayHook([&renderer, &window](const DisplayOptions& d) {
        renderer.setResolutionScale(d.resolutionShare);
        if (window->fullscreen() != d.fullscreen) window->setFullscreen(d.fullscreen);
    });
    engine.gui().setBackend(std::move(imgui));
    // Before the context goes: the GL objects first, then the backend, which reads the input.
    auto closeGui = [&] {
        engine.application().setDisplayHook(nullptr);  // the renderer goes next
        if (!gui) return;
        gui->shutdownGl();
        engine.gui().setBackend(nullptr);
        gui = nullptr;
    };
    std::unique_ptr<SdlAudioOutput> output;

    std::string pendingShot;
    int result = 0;
    // The frame drawn last is shown just before the next is drawn: it is drawn (on the software
    // renderer's threads) while the engine steps the next one.
    bool unshown = false;
    auto show = [&] {
        if (!unshown) return;
        window->swap();
        unshown = false;
    };
    engine.drawHook = [&] {
        show();
        window->checkDrawableSize();
        int w = 0, h = 0;
        window->drawableSize(w, h);
        renderer.drawFrame(engine, w, h);
        if (gui) gui->render(w, h);
        unshown = true;
        if (pendingShot.empty()) {
            window->flush();
            return;
        }
        // The back buffer holds the whole frame until the swap; the renderer's own read-back would
        // draw the scene again without the GUI.
        std::vector<uint8_t> pixels = render::readBackBuffer(w, h);
        std::string why;
        if (Screenshot::savePng(pendingShot, pixels, w, h, false, why)) {
            logInfo("screenshot: {}", pendingShot);
        } else {
            logError("screenshot: {}", why);
            if (pendingShot == o.screenshot) result = 1;  // the run was for this picture
        }
        pendingShot.clear();
    };

    SceneManager& scenes = engine.scenes();
    std::string first = !o.scene.empty()             ? o.scene
                        : scenes.buildList().empty() ? std::string()
                                                     : scenes.buildList()[0].name;
    if (o.start ? !o.start(engine) : !scenes.loadSceneNow(first)) {
        logError("nightrescue: could not start the first scene");
        closeGui();
        renderer.shutdown();
        return 1;
    }

    FrameClock clock;
    const int refresh = window->refreshRate();
    bool quit = false, focused = true;
    for (int frame = 0; !quit; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window->sizeChanged();
            if (e.type == SDL_WINDOWEVENT) {
                bool lost = e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                            e.window.event == SDL_WINDOWEVENT_MINIMIZED;
                bool gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                if ((lost && focused) || (gained && !focused)) {
                    // In the background the game stands still and silent, as a phone game does.
                    focused = gained;
                    engine.time().setEnginePaused(!focused);
                    if (output) output->setPaused(!focused);
                    if (!focused) input.releaseAll();
                }
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) {
                // For this run: the settings screen shows it, and stores it when changed there.
                DisplayOptions d = engine.application().display();
                d.fullscreen = !window->fullscreen();
                engine.application().setDisplay(d);
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F12)
                pendingShot = screenshotPath(o.dataDir);
            input.handle(e);
        }
        if (quit) break;
        if (o.frames >= 0 && frame == o.frames - 1 && !o.screenshot.empty()) pendingShot = o.screenshot;

        float dt = float(clock.tick());
        int dw = 0, dh = 0;
        window->drawableSize(dw, dh);
        // The immediate-mode GUI is laid out on a screen 1080 high with the window's shape, so its
        // pixel sizes mean the same on any window.
        if (dw > 0 && dh > 0) {
            engine.gui().setScreenSize(int(std::lround(kGuiHeight * dw / dh)), int(kGuiHeight));
            gui->setDrawableSize(dw, dh);
        }
        input.beginFrame(dt);
        engine.frame(dt);
        if (frame == 0) show();  // the first frame is timed from the start to when it shows
        mixer.reap();
        if (const Camera* cam = Camera::drawing(engine.scene()))
            mixer.setListener(cam->object()->position(), cam->object()->right());

        if (frame == 0) {
            double ms = msSinceProcessStart();
            if (o.frames >= 0)
                logInfo("window: first frame drawn {:.0f} ms after the start", ms);
            else
                logDebug("window: first frame drawn {:.0f} ms after the start", ms);
            if (!o.mute) {
                output = SdlAudioOutput::open(mixer, error);
                if (!output) logInfo("window: no sound device ({}); playing silent", error);
                if (output && !focused) output->setPaused(true);
            }
        }
        if (engine.application().quitRequested()) quit = true;
        if (o.frames >= 0 && frame + 1 >= o.frames) quit = true;
        if (o.afterFrame && !o.afterFrame(engine)) quit = true;
        if (!focused)
            SDL_WaitEventTimeout(nullptr, 50);  // nothing moves: no need to spin
        else if (!window->vsync())
            clock.limit(refresh);
    }
    show();
    engine.drawHook = nullptr;
    closeGui();
    renderer.shutdown();
    return result;
}

}  // namespace

int runWindowed(const WindowOptions& options, const std::function<int()>& headlessDemo) {
    int code = play(options, headlessDemo);
    SDL_Quit();  // after everything that used SDL is gone
    return code;
}

}  // namespace nr
