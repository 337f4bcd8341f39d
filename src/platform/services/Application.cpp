#include "platform/services/Application.h"

#include "platform/services/Console.h"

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

}  // namespace nr
