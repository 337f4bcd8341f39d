#pragma once
// The family screen: one button per game family. A press stores the family under "PreMode"; the
// training family (4) and the fire family (3, played as a random bike level) start at once behind the
// loading panel, 5 s later; the others move on through the scene. Two buttons unlock by progress.

#include "frontend/ScenePreload.h"
#include "platform/scene/Component.h"

namespace nr {

class Slider;

class Vok52PreMode : public Behaviour {
  public:
    /// Unlocked when "levels" is above 28.
    SceneObject* mode2 = nullptr;
    /// Unlocked when all three progress counters are above 28.
    SceneObject* mode4 = nullptr;
    SceneObject* loadingPanel = nullptr;
    Slider* slider = nullptr;
    /// A family load is scheduled: the bar creeps.
    bool isLoad = false;
    /// Shown for 3 s in place of the loading panel when this build has no scene for the family.
    SceneObject* unavailableNotice = nullptr;

    static constexpr float kLoadSeconds = 5;
    /// Per frame, not per second.
    static constexpr float kCreep = 0.002f;
    static constexpr int kFireFamily = 3;
    static constexpr int kTrainingFamily = 4;
    /// The random bike level of the fire family, both ends included.
    static constexpr int kFirstBikeLevel = 5;
    static constexpr int kLastBikeLevel = 27;
    static constexpr float kNoticeSeconds = 3;

    void onEnable() override;
    void start() override;
    void update() override;

    void Unlocked();
    /// A family button, with its family number.
    void SelectMode(int n);
    /// "SpeedTraining" for the training family, else "SpeedGamePlay".
    void LoadScene();
    /// The back button: the family screen's scene from its start.
    void ModeBack();
    void hideUnavailable();

  private:
    static const char* sceneFor(int family);
    void refreshBikeEntry();

    ScenePreload preload_;
};

}  // namespace nr
