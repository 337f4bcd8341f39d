#pragma once
// The aircraft game's whole screen, drawn with the immediate-mode GUI in pixels of the GUI screen (sw x
// sh). Playing: kills and score upper left, the plane's armour upper right, the selected gun's rounds
// or reload progress lower right and the help line lower left. Paused and game over: the world dimmed
// behind a title, the logo and two buttons in the middle. Escape pauses; on the pause screen Escape or
// Enter resumes; on the game-over screen Enter (or the fire button) restarts and Escape (or the second
// button) leaves for the combat menu.
//
//   Mode   screen      time scale            the plane's controls
//   0      playing     as it is              on
//   1      game over   as it is              off
//   2      paused      0 (1 again on leave)  off

#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"
#include "platform/ui/GuiRect.h"
#include "platform/ui/GuiSkin.h"

#include <string>

namespace nr {

class GameManager;
class PlayerController;
class WeaponController;
class WeaponLauncher;
class Gui;

class GameUI : public Behaviour {
  public:
    GuiSkin skin;
    /// The picture drawn above the pause and game-over buttons.
    std::string Logo;
    int Mode = kPlaying;
    /// The size the logo is drawn at, in GUI pixels; zero: the picture's own size.
    Vec2 LogoSize;

    static constexpr int kPlaying = 0, kGameOver = 1, kPaused = 2;
    static constexpr const char* kMenuScene = "Mainmenu";
    static constexpr const char* kHelp = "R Mouse : Switch Guns C : Change Camera";
    /// Seconds of the game-over screen before its keys and pad buttons act.
    static constexpr double kGameOverKeyDelay = 0.75;

    /// The layout, for a GUI screen of sw x sh pixels.
    static GuiRect killsRect(int sw, int sh);
    static GuiRect scoreRect(int sw, int sh);
    static GuiRect armorRect(int sw, int sh);
    static GuiRect weaponRect(int sw, int sh);
    static GuiRect helpRect(int sw, int sh);
    static GuiRect titleRect(int sw, int sh);
    static GuiRect logoRect(int sw, int sh, Vec2 logoSize);
    static GuiRect firstButtonRect(int sw, int sh);
    static GuiRect menuButtonRect(int sw, int sh);
    /// What the weapon line shows for a launcher: its rounds, "Reloading n%", or nothing (empty).
    static std::string weaponText(const WeaponLauncher& w);

    void start() override;
    void onGUI() override;
    /// The on-screen pause button: pauses from the playing screen.
    void Pause();

    PlayerController* player() const { return play; }

  private:
    void drawPlaying(Gui& gui);
    void drawPaused(Gui& gui);
    void drawGameOver(Gui& gui);
    void drawPanel(Gui& gui, const char* title);
    void holdPlayer();
    void findPlayer();
    void leaveTo(const std::string& scene);

    // Found in the scene; the player's plane is destroyed when it dies.
    Weak<GameManager> game;
    Weak<PlayerController> play;
    Weak<WeaponController> weapon;
    bool warnedArmor_ = false;
    int shownMode_ = kPlaying;
    double gameOverSince_ = 0;
};

}  // namespace nr
