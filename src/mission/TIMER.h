#pragma once
// The level clock: counts the level's allowance down once a second while `ispause` is true (despite
// its name, true means running), shows it as minutes and seconds, and opens the time-up panel at 0.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Text;

class TIMER : public Behaviour {
  public:
    std::vector<int> play_time;
    int PT = 0;
    float TL = 0;
    Text* timetext = nullptr;
    /// The clock runs while true; process-wide, so it carries over from the last scene.
    inline static bool ispause = true;
    SceneObject* FAILPANANL = nullptr;

    void start() override;
    void update() override;
    Routine LoseTime();

    /// "m:ss" for a remaining time in seconds.
    static std::string clockText(float seconds);

  private:
    bool reportedText_ = false;  // a missing label is reported once, not every frame
};

}  // namespace nr
