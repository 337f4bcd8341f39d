#pragma once
// The application as the game sees it: asking to quit, and keeping the screen awake during play.

#include <functional>
#include <utility>

namespace nr {

class Application {
  public:
    using KeepAwakeHook = std::function<void(bool on)>;

    /// Asks the main loop to end after this frame and logs "application: quit" (once per request).
    void quit();
    /// True once quit() was called; the main loop reads it after each frame.
    bool quitRequested() const { return quitRequested_; }
    /// Withdraws a quit request (a new run in the same process, tests).
    void clearQuitRequest() { quitRequested_ = false; }

    /// Whether the screen should stay on; passed on to the window layer's hook when one is set.
    void setKeepScreenAwake(bool on);
    bool keepScreenAwake() const { return keepScreenAwake_; }
    /// Installs the window layer's hook and calls it at once with the current state.
    void setKeepScreenAwakeHook(KeepAwakeHook hook);

  private:
    bool quitRequested_ = false;
    bool keepScreenAwake_ = false;
    KeepAwakeHook keepAwakeHook_;
};

}  // namespace nr
