/*
 * Turns stored whole-number settings into the options that the audio, input and application
 * objects take. Keys are grouped by what they drive: apply picks the group of one key, applyAll
 * runs every group, and change stores a value before applying it. The store is the one source of
 * values, and a start step registered during static initialization applies them to new engines.
 */
#include "frontend/PlayerSettings.h"

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"

namespace nr::playerSettings {

namespace {

// Settings are stored as percentages: 80 becomes 0.8.
float share(const keys::Key& key) {
    return float(keys::readInRange(key)) / 100.0f;
}

void applyVolumes() {
    engine().audio().setVolumes(share(keys::masterVolume), share(keys::musicVolume),
                                share(keys::effectsVolume));
}

void applyControls() {
    // The options are handed over as a whole, so all four are read again even when one key
    // changed.
    ControlOptions o;
    o.steerSensitivity = share(keys::steerSensitivity);
    o.stickDeadZone = share(keys::deadZone);
    o.touchScale = share(keys::touchSize);
    o.touchLeftHanded = keys::readInRange(keys::touchLeft) == 1;
    engine().input().setControlOptions(o);
}

// Each display key changes only its own part: F11 may have changed the other for this run.
void applyDisplay(bool fullscreen, bool resolution) {
    Application& app = engine().application();
    DisplayOptions d = app.display();
    if (fullscreen) d.fullscreen = keys::readInRange(keys::fullscreen) == 1;
    if (resolution) d.resolutionShare = share(keys::renderShare);
    app.setDisplay(d);
}

// Compared by name, so a copy of a key matches as well.
bool same(const keys::Key& a, const keys::Key& b) {
    return a.name == b.name;
}

// Every engine starts with the player's settings in force, whichever scene it opens first.
[[maybe_unused]] const bool registered = [] {
    Engine::addStartStep([](Engine&) { applyAll(); });
    return true;
}();

}  // namespace

void apply(const keys::Key& key) {
    if (same(key, keys::masterVolume) || same(key, keys::musicVolume) || same(key, keys::effectsVolume))
        applyVolumes();
    else if (same(key, keys::steerSensitivity) || same(key, keys::deadZone) || same(key, keys::touchSize) ||
             same(key, keys::touchLeft))
        applyControls();
    else if (same(key, keys::fullscreen))
        applyDisplay(true, false);
    else if (same(key, keys::renderShare))
        applyDisplay(false, true);
}

void applyAll() {
    applyVolumes();
    applyControls();
    applyDisplay(true, true);
}

void change(const keys::Key& key, int value) {
    // The write must come first: apply takes the value from the store, not from this call.
    keys::write(key, key.clamp(value));
    apply(key);
}

}  // namespace nr::playerSettings
