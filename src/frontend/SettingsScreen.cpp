/*
 * Switches between two panels by turning one off before the other on, so the methods leave at most
 * one of them active. No state is kept besides the panels' own active flags, which `showing` reads
 * back. Restoring the defaults goes through the same `playerSettings::change` call as a press on a
 * row.
 */
#include "frontend/SettingsScreen.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "frontend/PlayerSettings.h"
#include "frontend/SettingRow.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneObject.h"

namespace nr {

void SettingsScreen::Open() {
    setActiveRef(controls, false, *this, "controls");
    setActiveRef(settings, true, *this, "settings");
}

void SettingsScreen::Close() {
    setActiveRef(controls, false, *this, "controls");
    setActiveRef(settings, false, *this, "settings");
}

void SettingsScreen::OpenControls() {
    setActiveRef(settings, false, *this, "settings");
    setActiveRef(controls, true, *this, "controls");
}

void SettingsScreen::CloseControls() {
    setActiveRef(controls, false, *this, "controls");
    setActiveRef(settings, true, *this, "settings");
}

// Tests that each panel is still alive before asking it anything. A panel counts only when its
// parents are active too.
bool SettingsScreen::showing() const {
    return (alive(settings) && settings->activeInHierarchy()) ||
           (alive(controls) && controls->activeInHierarchy());
}

// Changes every setting first and redraws the rows afterwards, since a row does not notice a
// change made elsewhere.
void SettingsScreen::Defaults() {
    for (const keys::Key& k : keys::kPlayerSettings) playerSettings::change(k, k.defaultValue);
    if (SceneObject* s = required(settings, *this, "settings"))
        for (SettingRow* row : s->getComponentsInChildren<SettingRow>()) row->Refresh();
}

}  // namespace nr

using nr::SettingsScreen;

NR_REGISTER(SettingsScreen, c) {
    c.field("settings", &SettingsScreen::settings);
    c.field("controls", &SettingsScreen::controls);
    c.op("Open", &SettingsScreen::Open);
    c.op("Close", &SettingsScreen::Close);
    c.op("OpenControls", &SettingsScreen::OpenControls);
    c.op("CloseControls", &SettingsScreen::CloseControls);
    c.op("Defaults", &SettingsScreen::Defaults);
}
