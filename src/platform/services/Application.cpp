/*
 * Holds the quit request, the keep-awake wish and the display options, and hands the last two to
 * hooks. A setter stores its value before calling the hook, so one installed later starts from the
 * latest state.
 */
#include "platform/services/Application.h"

#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr {

void Application::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    logInfo("application: quit");
}

void Application::setKeepScreenAwake(bool on) {
    keepScreenAwake_ = on;
    if (keepAwakeHook_) keepAwakeHook_(on);
}

void Application::setKeepScreenAwakeHook(KeepAwakeHook hook) {
    keepAwakeHook_ = std::move(hook);
    // The window may appear after the game asked; it must still learn the current wish.
    if (keepAwakeHook_) keepAwakeHook_(keepScreenAwake_);
}

void Application::setDisplay(const DisplayOptions& options) {
    DisplayOptions next = options;
    float share = next.resolutionShare;
    // NaN, infinity, zero and negatives become 0, while 0.3 becomes 0.5 and 1.7 becomes 1.
    next.resolutionShare = std::isfinite(share) && share > 0 ? std::clamp(share, 0.5f, 1.0f) : 0.0f;
    // Compared after the clamp: 1.5 followed by 2.0 is no change.
    if (next == display_) return;
    display_ = next;
    if (displayHook_) displayHook_(display_);
}

void Application::setDisplayHook(DisplayHook hook) {
    displayHook_ = std::move(hook);
    if (displayHook_) displayHook_(display_);
}

}  // namespace nr
