#pragma once
// The settings screen and the controls screen behind it, one prefab shared by the main menu and the
// mission's pause panel. SETTINGS opens the settings, CONTROLS goes on to the controls, BACK goes back
// one screen; DEFAULTS puts every setting back as a fresh install has it. Whatever is behind stays as it
// was (a paused mission stays paused).

#include "platform/scene/Component.h"

namespace nr {

class SettingsScreen : public Behaviour {
  public:
    /// The settings panel (its lines are SettingRow behaviours below it).
    SceneObject* settings = nullptr;
    /// The controls panel.
    SceneObject* controls = nullptr;

    void Open();
    void Close();
    void OpenControls();
    void CloseControls();
    void Defaults();
    /// The settings or the controls panel is up.
    bool showing() const;
};

}  // namespace nr
