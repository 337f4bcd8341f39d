#pragma once
// Turns the window's SDL events into the game's input: keyboard, mouse, touch and game controllers,
// each an input source of its own (KeyboardInput, PointerInput, GamepadInput); the mouse's and the
// fingers' contacts go on to Input, which routes them. The keyboard and the pads also reach the
// on-screen buttons through one UiNavigator.

#include "platform/ui/UiNavigator.h"
#include "platform/window/GamepadInput.h"
#include "platform/window/KeyboardInput.h"
#include "platform/window/PointerInput.h"

#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace nr {

class Engine;
class Window;

class WindowInput {
  public:
    WindowInput(Engine& engine, Window& window);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    /// Takes an input event (keys, mouse, fingers, controllers); other events are ignored.
    void handle(const SDL_Event& e);
    /// Once before each frame of `dt` real seconds: hands what happened to the engine's Input.
    void beginFrame(float dt);
    /// Lets go of everything held (the window lost focus).
    void releaseAll();
    /// The focus among the on-screen buttons that the keyboard and the pads move.
    const UiNavigator& navigator() const { return navigator_; }

  private:
    Vec2 toPixels(float x, float y) const;
    Vec2 screenSize() const;
    void openController(int joystickIndex);
    void closeController(int instanceId);

    Engine& engine_;
    Window& window_;
    UiNavigator navigator_;  // before the sources that hold on to it
    KeyboardInput keyboard_;
    GamepadInput gamepad_;
    PointerInput pointer_;
    std::vector<_SDL_GameController*> controllers_;
};

}  // namespace nr
