#pragma once
// The application as the game sees it: asking to quit, keeping the screen awake during play, and how the
// picture is shown (full screen, the 3D view's resolution). The window applies these through hooks it
// installs; headless they are only recorded.

#include <functional>
#include <utility>

namespace nr {

/// How the player wants the picture shown.
struct DisplayOptions {
    bool fullscreen = false;
    /// Share of the window's resolution the 3D view draws at: 0 automatic (0.5 to 1 as the frame rate
    /// allows), else 0.5 to 1.
    float resolutionShare = 0;
    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

class Application {
  public:
    using KeepAwakeHook = std::function<void(bool on)>;
    using DisplayHook = std::function<void(const DisplayOptions&)>;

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

    /// Sets how the picture is shown (a share is brought to 0 or 0.5..1); the window's hook hears of a
    /// change at once.
    void setDisplay(const DisplayOptions& options);
    const DisplayOptions& display() const { return display_; }
    /// Installs the window layer's hook and calls it at once with the current options.
    void setDisplayHook(DisplayHook hook);

  private:
    bool quitRequested_ = false;
    bool keepScreenAwake_ = false;
    KeepAwakeHook keepAwakeHook_;
    DisplayOptions display_;
    DisplayHook displayHook_;
};

}  // namespace nr
