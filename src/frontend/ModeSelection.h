#pragma once
// The sub-mode screen: one picture button per sub-mode, dressed with the picture set of the chosen
// family each time it opens. A press stores the sub-mode under "Mode"; one button unlocks by progress.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Image;
class Slider;

class ModeSelection : public Behaviour {
  public:
    /// Unlocked when all three progress counters are above 28.
    SceneObject* mode4 = nullptr;
    SceneObject* loadingPanel = nullptr;
    Slider* slider = nullptr;
    /// Nothing here sets it; the scene may, and the bar then creeps.
    bool isLoad = false;
    /// The sub-mode buttons' pictures, in button order.
    std::vector<Image*> sourceModes;
    /// The picture sets of families 1, 2 and 3, in the same order.
    std::vector<std::string> ambulanceModes;
    std::vector<std::string> bikeModes;
    std::vector<std::string> firemode;
    /// Shown for 3 s when this build has no scene for the sub-modes.
    SceneObject* unavailableNotice = nullptr;

    static constexpr float kCreep = 0.002f;
    static constexpr float kNoticeSeconds = 3;

    void onEnable() override;
    void update() override;

    void Unlocked();
    /// A sub-mode button, with its sub-mode number.
    void SelectMode(int n);
    /// Loads the ambulance family's sub-mode scene, "GamePlay" (or shows the notice when there is none).
    void LoadScene();
    void ModeBack() {}
    void hideUnavailable();

  private:
    void dress();
};

}  // namespace nr
