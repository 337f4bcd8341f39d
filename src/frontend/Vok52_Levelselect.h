#pragma once
// The level screen: ten story levels, playable up to the highest unlocked one and locked above it, the
// ones already won marked, recomputed from the store each time the screen is switched on. A pick stores
// "Clevels" and reports it; the scene's buttons then start the mission, free play, the main menu or the exit
// question.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class Button;
class Slider;
class Text;

class Vok52_Levelselect : public Behaviour {
  public:
    Button* back = nullptr;
    Button* back2 = nullptr;
    /// The level buttons, index = level.
    std::vector<SceneObject*> levels;
    SceneObject* exitPanal = nullptr;
    /// The lock shown over each level button that is not yet playable, same indices.
    std::vector<SceneObject*> images;
    SceneObject* loading = nullptr;
    /// Filled only by goPlus.
    Slider* load = nullptr;
    std::vector<Text*> levelsText;
    /// The mark shown on each level already won, same indices.
    std::vector<SceneObject*> completed;

    /// The screen always has this many levels, whatever the lists hold.
    static constexpr int kLevelCount = 10;
    static constexpr float kFreeModeDelay = 5;
    static constexpr float kFillStep = 0.5f;
    static constexpr float kFillLimit = 10;

    void onEnable() override;
    void start() override;

    /// Stores the level to play and reports the pick; it loads nothing.
    void Selected_level(int i);
    void go();
    /// Free play starts 5 s after the press.
    void freemode();
    void chal();
    void ModeBack();
    void yes();
    void no();
    /// Adds 1 to `load` every 0.5 s until it reads above 10.
    Routine goPlus();

  private:
    void setPlayable(int i, bool playable);
};

}  // namespace nr
