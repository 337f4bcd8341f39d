#pragma once
// The main menu: the cycling background, the sound switch (two buttons, one shown at a time), play into
// level selection after a short pause, and the buttons' analytics events.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Button;
class Image;

class Vok52_Mainmenu_script : public Behaviour {
  public:
    Image* sourceBg = nullptr;
    /// Picture names shown on `sourceBg` in turn.
    std::vector<std::string> menuBg;
    /// Shown while sound plays; its name "SOUNDON" mutes.
    Button* soundOn = nullptr;
    /// Shown while muted; its name "SOUNDOFF" unmutes.
    Button* soundOff = nullptr;
    /// Index in `menuBg` of the next background.
    int count = 0;

    static constexpr float kBgSeconds = 6;
    static constexpr float kPlayDelay = 4;

    void start() override;

    Routine ChangeBg();
    void play();
    void play2();
    void rateus();
    void moreapps();
    void privacy() {}
    /// Acts on the exact button names "YES", "SOUNDON" and "SOUNDOFF"; any other name does nothing.
    void OnButtunClick(std::string ButtonName);

  private:
    void showButton(Button* b, bool shown, const char* field);
};

}  // namespace nr
