/*
 * Loads a scene behind a progress panel, holding activation until the bar has been filled.
 * load_screen starts the loadingScreen routine, which ends either with the new scene or in giveUp,
 * which undoes the panel and the time scale. Chating is independent of the load and types text
 * into a label.
 */
#include "app/loading.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Weak.h"
#include "platform/services/Console.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "story/Typewriter.h"

namespace nr {

void loading::load_screen(std::string Sean) {
    // The name travels by value, so the routine owns its string for all the frames it waits.
    startCoroutine("loadingScreen", loadingScreen(std::move(Sean)));
}

Routine loading::loadingScreen(std::string scen) {
    Time& time = Engine::current().time();
    // Kept for giveUp: a button pressed in a paused game, at scale 0, must find it paused again if
    // the load fails.
    float before = time.timeScale();
    time.setTimeScale(1);
    setActiveRef(load, true, *this, "load");
    asyn = Engine::current().scenes().loadSceneAsync(scen);
    if (!asyn) {
        giveUp(scen, "it is not in the build list", before);
        co_return;
    }
    // Held from the start, so the scene cannot take over before the loop has set the bar to full.
    asyn->allowSceneActivation = false;
    Weak<Slider> bar = required(slider, *this, "slider");  // held across frames
    while (!asyn->isDone()) {
        // A held load stops at exactly 0.9; the bar jumps to full there and never shows 0.9 to 1.
        bool held = asyn->progress() >= kHeldProgress;
        if (bar && !bar->destroyed()) bar->setValue(held ? 1 : asyn->progress());
        if (held) asyn->allowSceneActivation = true;
        co_await nextFrame();
    }
    // Only a failure brings the old time scale back; after a successful load it stays at 1.
    if (asyn->failed()) giveUp(scen, asyn->error(), before);
}

void loading::giveUp(const std::string& scene, const std::string& why, float timeScale) {
    // The player stays where the button was pressed: panel gone, the game as fast as it was.
    logError("{}: cannot load scene \"{}\": {}; staying in \"{}\"", describe(*this), scene, why,
             Engine::current().scenes().activeSceneName());
    setActiveRef(load, false, *this, "load");
    Engine::current().time().setTimeScale(timeScale);
}

Routine loading::Chating() {
    Text* label = required(dailog, *this, "dailog");
    if (!label) return {};
    // The typewriter's routine is handed on, not awaited, so the label check above runs at the
    // call itself.
    return Typewriter::type(label, sentences, TypingSpeed);
}

}  // namespace nr

using nr::loading;

NR_REGISTER(loading, c) {
    c.field("load", &loading::load);
    c.field("slider", &loading::slider);
    c.field("dailog", &loading::dailog);
    c.field("sentences", &loading::sentences);
    c.field("TypingSpeed", &loading::TypingSpeed);
    c.op("load_screen", &loading::load_screen);
    c.op("loadingScreen", &loading::loadingScreen);
    c.op("Chating", &loading::Chating);
}
