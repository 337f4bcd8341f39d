/*
 * Menu button handlers, registered by name, that load a scene, quit, or show and hide the exit
 * panel. Quitting takes two steps: _exit only opens the panel, and yes then ends the application.
 */
#include "app/MainMenu.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"

namespace nr {

void MainMenu::start() {
    // A menu reached from a paused game must run.
    Engine::current().time().setTimeScale(1);
    Engine::current().application().setKeepScreenAwake(true);
}

void MainMenu::_play() {
    Engine::current().scenes().loadScene("Vok17LEVEL");
}

void MainMenu::_exit() {
    setActiveRef(_exitpannel, true, *this, "_exitpannel");
}

void MainMenu::yes() {
    Engine::current().application().quit();
}

void MainMenu::no() {
    setActiveRef(_exitpannel, false, *this, "_exitpannel");
}

}  // namespace nr

using nr::MainMenu;

NR_REGISTER(MainMenu, c) {
    c.field("_exitpannel", &MainMenu::_exitpannel);
    c.op("_play", &MainMenu::_play);
    c.op("_exit", &MainMenu::_exit);
    c.op("yes", &MainMenu::yes);
    c.op("no", &MainMenu::no);
    // These three handlers have empty bodies; registering them still gives their names an op to
    // resolve to.
    c.op("_rateus", &MainMenu::_rateus);
    c.op("_moregame", &MainMenu::_moregame);
    c.op("_privacy", &MainMenu::_privacy);
}
