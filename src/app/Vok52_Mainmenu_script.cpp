/*
 * Drives the main menu through start, the button handlers and a background routine that renews
 * itself. start applies the saved mute flag to the volume and the two sound buttons, then begins
 * the background cycle. A click on a sound button changes the same three things, so flag, volume
 * and visible button stay in agreement. ChangeBg and play2 are run by name, so those names must
 * match the registration at the end.
 */
#include "app/Vok52_Mainmenu_script.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "core/ServiceHooks.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace nr {

void Vok52_Mainmenu_script::start() {
    Engine& e = Engine::current();
    e.application().setKeepScreenAwake(true);
    // The stored number is a mute flag, not a sound flag: 0 gives volume 1 and anything else gives
    // volume 0.
    bool muted = keys::read(keys::sound) != 0;
    e.audio().setMasterVolume(muted ? 0.0f : 1.0f);
    // The switch shows the state the game starts in, whatever the scene was saved showing.
    showButton(soundOn, !muted, "soundOn");
    showButton(soundOff, muted, "soundOff");
    // ChangeBg reads count, so it is set before the cycle starts; this also discards a value given
    // through the registered field.
    count = 0;
    startCoroutine("ChangeBg");
}

Routine Vok52_Mainmenu_script::ChangeBg() {
    if (count < 0 || size_t(count) >= menuBg.size()) {
        // Nothing to cycle through: one error, and the cycle ends here rather than every 6 s.
        logError("{}: menuBg[{}] is past the list ({} elements)", describe(*this), count, menuBg.size());
        co_return;
    }
    if (Image* bg = required(sourceBg, *this, "sourceBg")) bg->sprite = menuBg[size_t(count)];
    // Wraps to the first picture after the last: with 3 pictures count goes 0, 1, 2, 0. It
    // advances even when sourceBg is missing.
    if (++count >= int(menuBg.size())) count = 0;
    co_await wait(kBgSeconds);
    startCoroutine("ChangeBg");
}

void Vok52_Mainmenu_script::play() {
    // The pause lies in this delayed call: play2 loads the level scene 4 s after the click.
    invoke("play2", kPlayDelay);
}

void Vok52_Mainmenu_script::play2() {
    Engine::current().scenes().loadScene("Vok52_Levels");
    logLevelStarted("Play ", "MainMenu");
}

void Vok52_Mainmenu_script::rateus() {
    logLevelStarted("Rateus ", "MainMenu");
}

void Vok52_Mainmenu_script::moreapps() {
    logLevelStarted("Moreapps ", "MainMenu");
}

// field only names the reference for required; when that gives back null the switch is skipped.
void Vok52_Mainmenu_script::showButton(Button* b, bool shown, const char* field) {
    if (Button* button = required(b, *this, field)) button->object()->setActive(shown);
}

void Vok52_Mainmenu_script::OnButtunClick(std::string ButtonName) {
    Engine& e = Engine::current();
    if (ButtonName == "YES") {
        e.application().quit();
    } else if (ButtonName == "SOUNDON") {
        showButton(soundOff, true, "soundOff");
        showButton(soundOn, false, "soundOn");
        // start reads this 1 back as muted.
        keys::write(keys::sound, 1);
        e.audio().setMasterVolume(0);
    } else if (ButtonName == "SOUNDOFF") {
        e.audio().setMasterVolume(1);
        keys::write(keys::sound, 0);
        showButton(soundOff, false, "soundOff");
        showButton(soundOn, true, "soundOn");
    }
    // "NO", "EXIT", "PRIVACY", "RATE" and "MORE" are known names whose effects come from the other
    // handlers bound to the same buttons.
}

}  // namespace nr

using nr::Vok52_Mainmenu_script;

NR_REGISTER(Vok52_Mainmenu_script, c) {
    c.field("sourceBg", &Vok52_Mainmenu_script::sourceBg);
    c.field("menuBg", &Vok52_Mainmenu_script::menuBg);
    c.field("soundOn", &Vok52_Mainmenu_script::soundOn);
    c.field("soundOff", &Vok52_Mainmenu_script::soundOff);
    c.field("count", &Vok52_Mainmenu_script::count);
    c.op("ChangeBg", &Vok52_Mainmenu_script::ChangeBg);
    c.op("play", &Vok52_Mainmenu_script::play);
    c.op("play2", &Vok52_Mainmenu_script::play2);
    c.op("rateus", &Vok52_Mainmenu_script::rateus);
    c.op("moreapps", &Vok52_Mainmenu_script::moreapps);
    c.op("privacy", &Vok52_Mainmenu_script::privacy);
    c.op("OnButtunClick", &Vok52_Mainmenu_script::OnButtunClick);
}
