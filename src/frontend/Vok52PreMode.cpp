/*
 * Stores the chosen game family and, for two of them, runs a timed change of scene. `SelectMode`
 * writes the keys, raises the loading panel, schedules `LoadScene` and begins the preload;
 * `update` moves the bar meanwhile. `LoadScene` then works out the scene name from the same stored
 * key, so it asks for the scene that was begun as long as the key is left alone.
 */
#include "frontend/Vok52PreMode.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "frontend/BikeMode.h"
#include "frontend/ModeProgress.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Slider.h"

namespace nr {

// Looks the bike entry up on each call and does nothing when the scene has none.
void Vok52PreMode::refreshBikeEntry() {
    if (BikeMode* b = object()->scene()->findObjectOfType<BikeMode>(true)) b->Robot_levelSelection();
}

// `mode2` can open on its own counter before all three are complete, hence the separate test after
// `Unlocked`.
void Vok52PreMode::onEnable() {
    refreshBikeEntry();
    if (progressComplete()) Unlocked();
    if (keys::read(keys::levels) > kProgressDone) unlockModeButton(mode2, *this, "mode2");
}

void Vok52PreMode::start() {
    if (progressComplete()) Unlocked();
}

void Vok52PreMode::Unlocked() {
    unlockModeButton(mode4, *this, "mode4");
    unlockModeButton(mode2, *this, "mode2");
    refreshBikeEntry();
}

// Purely a matter of time: at 60 frames a second the bar gains 0.12 per second, or 0.6 in the
// five-second wait. It does not follow the real load.
void Vok52PreMode::update() {
    if (!isLoad) return;
    if (Slider* s = required(slider, *this, "slider")) s->setValue(s->value() + kCreep);
}

const char* Vok52PreMode::sceneFor(int family) {
    return family == kTrainingFamily ? "SpeedTraining" : "SpeedGamePlay";
}

void Vok52PreMode::SelectMode(int n) {
    keys::write(keys::PreMode, n);
    if (n == kTrainingFamily) setActiveRef(loadingPanel, true, *this, "loadingPanel");
    if (n == kFireFamily) {
        setActiveRef(loadingPanel, true, *this, "loadingPanel");
        keys::write(keys::PreMode, 2);
        // The upper bound is exclusive, so the 1 added makes level 27 possible.
        keys::write(keys::BikeCurrentLevel,
                    Engine::current().randomRange(kFirstBikeLevel, kLastBikeLevel + 1));
    }
    // Tests `n`, not the stored key: a press of 3 has stored 2 by now, yet must still go on to
    // load.
    if (n != kFireFamily && n != kTrainingFamily) return;
    isLoad = true;
    invoke("LoadScene", kLoadSeconds);
    preload_.begin(sceneFor(keys::read(keys::PreMode)));
}

// On failure it undoes what `SelectMode` set up: the creep stops, the panel closes and the bar
// returns to its minimum, ready for another press.
void Vok52PreMode::LoadScene() {
    if (preload_.go(sceneFor(keys::read(keys::PreMode)))) return;
    // Nothing to go to: the screen comes back rather than a loading panel that never ends.
    isLoad = false;
    setActiveRef(loadingPanel, false, *this, "loadingPanel");
    if (Slider* s = slider) s->setValue(s->minValue);
    if (alive(unavailableNotice)) {
        unavailableNotice->setActive(true);
        invoke("hideUnavailable", kNoticeSeconds);
    }
}

void Vok52PreMode::hideUnavailable() {
    if (alive(unavailableNotice)) unavailableNotice->setActive(false);
}

void Vok52PreMode::ModeBack() {
    Engine::current().scenes().loadScene("SpeedMenu");
}

}  // namespace nr

using nr::Vok52PreMode;

NR_REGISTER(Vok52PreMode, c) {
    c.field("mode2", &Vok52PreMode::mode2);
    c.field("mode4", &Vok52PreMode::mode4);
    c.field("loadingPanel", &Vok52PreMode::loadingPanel);
    c.field("slider", &Vok52PreMode::slider);
    c.field("isLoad", &Vok52PreMode::isLoad);
    c.op("Unlocked", &Vok52PreMode::Unlocked);
    c.op("SelectMode", &Vok52PreMode::SelectMode);
    c.op("LoadScene", &Vok52PreMode::LoadScene);
    c.op("ModeBack", &Vok52PreMode::ModeBack);
    c.field("unavailableNotice", &Vok52PreMode::unavailableNotice);
    c.op("hideUnavailable", &Vok52PreMode::hideUnavailable);
}
