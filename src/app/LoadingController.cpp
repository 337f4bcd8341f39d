/*
 * Each enable restarts two routines that run side by side: one moves the bar, the other ends the
 * overlay. They are started by name, so the strings in onEnable must match the ops registered
 * below.
 */
#include "app/LoadingController.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Slider.h"

namespace nr {

void LoadingController::onEnable() {
    object()->setActive(true);
    const char* fillName = isSplash ? "LoadingFill2" : "LoadingFill";
    const char* hideName = isSplash ? "WaitForMainMenu2" : "WaitForMainMenu";
    // Switching only the component off and on leaves its routines running; a second pair would hide
    // the overlay early, so the pair starts over instead.
    stopCoroutine(fillName);
    stopCoroutine(hideName);
    startCoroutine(fillName);
    startCoroutine(hideName);
}

// The name is passed in because two ops share this body and each must stop its own routine. From
// 0, steps of 0.5 are added up to and including a reading of 10, so the last one aims at 10.5.
Routine LoadingController::fill(std::string_view name) {
    for (;;) {
        co_await wait(kStepSeconds);
        Slider* bar = required(load, *this, "load");
        if (!bar) co_return;
        if (bar->value() > kStepLimit) {
            stopCoroutine(name);
            co_return;
        }
        bar->setValue(bar->value() + kStep);
    }
}

Routine LoadingController::hide() {
    co_await wait(kFirstWait);
    co_await wait(kShownWait);
    object()->setActive(false);
    if (Slider* bar = required(load, *this, "load")) bar->setValue(0);
}

}  // namespace nr

using nr::LoadingController;

NR_REGISTER(LoadingController, c) {
    c.field("load", &LoadingController::load);
    c.field("isSplash", &LoadingController::isSplash);
    c.op("LoadingFill", &LoadingController::LoadingFill);
    c.op("LoadingFill2", &LoadingController::LoadingFill2);
    c.op("WaitForMainMenu", &LoadingController::WaitForMainMenu);
    c.op("WaitForMainMenu2", &LoadingController::WaitForMainMenu2);
}
