/*
 * Events arrive one at a time through `handle`, which converts window points and finger fractions
 * to drawable pixels and passes each to the keyboard, pointer or gamepad source. `beginFrame` then
 * feeds what the sources gathered to the engine, so the run loop drains the event queue first and
 * steps the engine afterwards. Controllers are opened and closed as they come and go, and the open
 * handles are kept in `controllers_` until removal or destruction.
 */
#include "platform/window/WindowInput.h"

#include "platform/Engine.h"
#include "platform/services/Console.h"
#include "platform/window/Window.h"

#include <SDL.h>

namespace nr {

// The pad enums follow SDL's numbering, so an SDL value is the enum value.
static_assert(int(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(int(PadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);
static_assert(int(PadButton::Start) == SDL_CONTROLLER_BUTTON_START);
static_assert(int(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

WindowInput::WindowInput(Engine& engine, Window& window)
    : engine_(engine),
      window_(window),
      keyboard_(engine.input(), &navigator_),
      gamepad_(engine.input(), &navigator_),
      pointer_(engine.input()) {
    // A failure here costs only the pads: it is logged, and keyboard, mouse and touch go on
    // working.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logWarning("window: no game controller support: {}", SDL_GetError());
    // Pads plugged in before the start arrive as device-added events too.
}

// Runs before `runWindowed` calls SDL_Quit, so the handles are closed while SDL is still up.
WindowInput::~WindowInput() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// With a pixel ratio of 2, the window point (100, 50) becomes the pixel (200, 100). Relative
// motion is scaled the same way.
Vec2 WindowInput::toPixels(float x, float y) const {
    float r = window_.pixelRatio();
    return {x * r, y * r};
}

Vec2 WindowInput::screenSize() const {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    return {float(w), float(h)};
}

// `index` is the position in SDL's current device list, which shifts as devices come and go; the
// instance id read below stays with the pad while it is connected.
void WindowInput::openController(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (SDL_GameController* o : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(o)) == id) {
            // SDL counts opens of the same device, so this close gives back only the extra
            // reference and the handle already in the list stays valid.
            SDL_GameControllerClose(c);
            return;
        }
    controllers_.push_back(c);
    logInfo("window: game controller \"{}\"", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
}

// Takes an instance id, unlike `openController`. The id has to be read from the handle before the
// handle is closed.
void WindowInput::closeController(int instanceId) {
    gamepad_.removePad(instanceId);
    std::erase_if(controllers_, [instanceId](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) return false;
        SDL_GameControllerClose(c);
        return true;
    });
}

void WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key sends repeated key-downs; dropping them leaves one press and one release.
            if (e.key.repeat) break;
            keyboard_.key(SDL_GetScancodeName(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events; the finger cases below handle those, and
            // without this test one touch would count twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (window_.cursorLocked())
                pointer_.mouseRelative(toPixels(float(e.motion.xrel), float(e.motion.yrel)));
            else
                pointer_.mouseMove(toPixels(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            using B = PointerInput::MouseButton;
            B b = e.button.button == SDL_BUTTON_RIGHT    ? B::Right
                  : e.button.button == SDL_BUTTON_MIDDLE ? B::Middle
                                                         : B::Left;
            // Side buttons (4 and up) fell through to `Left` just above, so they must be dropped
            // before `b` is used.
            if (e.button.button > SDL_BUTTON_RIGHT) break;
            pointer_.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                 toPixels(float(e.button.x), float(e.button.y)));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in 0..1 of the window; the canvases are laid out in drawable pixels.
            Vec2 size = screenSize();
            // On a 2560x1440 drawable, (0.5, 0.25) becomes (1280, 360).
            Vec2 p{e.tfinger.x * size.x, e.tfinger.y * size.y};
            int64_t id = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) pointer_.fingerDown(id, p);
            if (e.type == SDL_FINGERMOTION) pointer_.fingerMove(id, p);
            if (e.type == SDL_FINGERUP) pointer_.fingerUp(id, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index; for removal, axis and button events it is
            // an instance id.
            openController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Sticks come as -32768..32767, triggers as 0..32767.
            gamepad_.axis(e.caxis.which, PadAxis(e.caxis.axis), float(e.caxis.value) / 32767.0f);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            gamepad_.button(e.cbutton.which, PadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

// A cursor lock asked for during a frame takes effect at the next call, so the mouse events polled
// in between are still read in the old mode.
void WindowInput::beginFrame(float dt) {
    Input& in = engine_.input();
    Vec2 size = screenSize();
    in.setScreenSize(size);
    // Behaviours ask for a locked cursor (flying with the mouse); the window grants it.
    window_.setCursorLocked(in.cursorLocked());
    // The buttons are looked up as this frame will start, then the keys and pads act on them.
    navigator_.refresh(engine_);
    keyboard_.navigate();
    gamepad_.feed(dt);
    pointer_.feed();
}

// Key-up and button-up events may never reach a window without focus, so what is held has to be
// let go here or it would stay pressed.
void WindowInput::releaseAll() {
    keyboard_.releaseAll();
    gamepad_.releaseAll();
    pointer_.releaseAll();
}

}  // namespace nr
