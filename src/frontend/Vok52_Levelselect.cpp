/*
 * Shows which levels can be played and which are won, and carries out the screen's buttons. Each
 * time the screen is enabled, the lock state is worked out again from the stored keys. Picking a
 * level only stores its number; a separate call to `go` changes the scene, so the pick has to come
 * first. Free mode goes through a delayed call instead.
 */
#include "frontend/Vok52_Levelselect.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "core/ServiceHooks.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace nr {

namespace {
// Scenes are loaded by these names, so they must match the scenes' own names character by
// character.
constexpr const char* kMissionScene = "VokNightCity";
constexpr const char* kFreeModeScene = "VokNightCity free  mode";  // two blanks
constexpr const char* kMainMenuScene = "Vok52newmain";
}  // namespace

void Vok52_Levelselect::onEnable() {
    // One pass ending where "lock all, then unlock 0..n" ends: nothing of an earlier visit carries over,
    // and a gap in the scene's lists is reported once per refresh, not once per pass.
    int n = keys::read(keys::levels);
    int won = keys::read(keys::levelsWon);
    for (int i = 0; i < kLevelCount; ++i) {
        // Levels 0 to `n` are open, `n` included: with a stored value of 3, levels 0, 1, 2 and 3
        // are playable and 4 is locked.
        setPlayable(i, i <= n);
        // A screen without marks is a screen without marks, not a fault.
        if (!completed.empty()) setActiveAt(completed, i, keys::levelWon(i, n, won), *this, "completed");
    }
}

// Keeps the button and its image opposite: the image shows exactly when the level is locked. A
// missing level or button does not stop the image from being set.
void Vok52_Levelselect::setPlayable(int i, bool playable) {
    if (SceneObject* level = elementAt(levels, i, *this, "levels")) {
        if (Button* button = level->getComponent<Button>())
            button->interactable = playable;
        else
            logError("{}: levels[{}] ('{}') has no Button", describe(*this), i, level->path());
    }
    setActiveAt(images, i, !playable, *this, "images");
}

void Vok52_Levelselect::start() {
    Engine::current().application().setKeepScreenAwake(true);
}

// Writes the choice to the key before logging it, and leaves the screen as it is.
void Vok52_Levelselect::Selected_level(int i) {
    keys::write(keys::Clevels, i);
    logLevelStarted("Level", i);
}

void Vok52_Levelselect::go() {
    Engine::current().scenes().loadScene(kMissionScene);
}

// Starts `chal` by name after the delay, so the string must stay the same as the name registered
// below.
void Vok52_Levelselect::freemode() {
    invoke("chal", kFreeModeDelay);
}

void Vok52_Levelselect::chal() {
    Engine::current().scenes().loadScene(kFreeModeScene);
}

void Vok52_Levelselect::ModeBack() {
    Engine::current().scenes().loadScene(kMainMenuScene);
}

void Vok52_Levelselect::yes() {
    Engine::current().application().quit();
}

void Vok52_Levelselect::no() {
    setActiveRef(exitPanal, false, *this, "exitPanal");
}

// Adds 1 to the bar after each wait until its value is above `kFillLimit`. The test comes before
// the step, so a bar standing exactly at the limit gets one more. A missing bar ends the routine.
Routine Vok52_Levelselect::goPlus() {
    for (;;) {
        co_await nr::wait(kFillStep);
        // Fetched again on every pass, because the bar may have gone during the wait.
        Slider* bar = required(load, *this, "load");
        if (!bar || bar->value() > kFillLimit) {
            stopCoroutine("goPlus");
            co_return;
        }
        bar->setValue(bar->value() + 1);
    }
}

}  // namespace nr

using nr::Vok52_Levelselect;

NR_REGISTER(Vok52_Levelselect, c) {
    c.field("back", &Vok52_Levelselect::back);
    c.field("back2", &Vok52_Levelselect::back2);
    c.field("levels", &Vok52_Levelselect::levels);
    c.field("exitPanal", &Vok52_Levelselect::exitPanal);
    c.field("images", &Vok52_Levelselect::images);
    c.field("loading", &Vok52_Levelselect::loading);
    c.field("load", &Vok52_Levelselect::load);
    c.field("levelsText", &Vok52_Levelselect::levelsText);
    c.field("completed", &Vok52_Levelselect::completed);
    c.op("Selected_level", &Vok52_Levelselect::Selected_level);
    c.op("go", &Vok52_Levelselect::go);
    c.op("freemode", &Vok52_Levelselect::freemode);
    c.op("chal", &Vok52_Levelselect::chal);
    c.op("ModeBack", &Vok52_Levelselect::ModeBack);
    c.op("yes", &Vok52_Levelselect::yes);
    c.op("no", &Vok52_Levelselect::no);
    c.op("goPlus", &Vok52_Levelselect::goPlus);
}
