#pragma once
// The mission's game flow: declares the win (unlocking the next story level), shows the fail panel when
// a fail is signalled, answers the result and pause panels' buttons through one dispatcher that takes
// the button's name, lifts a stuck vehicle, and runs the periodic clean-up.

#include "platform/scene/Component.h"

#include <string>
#include <string_view>

namespace nr {

class Button;

class Vok52GAME_MANAGER : public Behaviour {
  public:
    /// The flow manager created last.
    inline static Vok52GAME_MANAGER* instance = nullptr;
    int currentLevel = 0;
    SceneObject* pausePanal = nullptr;
    SceneObject* GameWin = nullptr;
    SceneObject* GameFail = nullptr;
    SceneObject* ExitPanal = nullptr;
    /// A win may be declared (set just before each win request, and at the time-out).
    inline static bool isGameOver = false;
    /// A fail is pending; the next frame shows the fail panel.
    inline static bool isGameFail = false;
    bool failed = false;
    Button* resetBtn = nullptr;

    static constexpr float kResetLift = 2.5f;
    static constexpr float kResetBack = 5;
    static constexpr float kResetLockSeconds = 10;
    static constexpr float kFirstCollect = 5;
    static constexpr float kCollectPeriod = 15;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// The panels' buttons, by the name each passes; any other name does nothing.
    void OnButtunClick(std::string name);
    void GameComplete();
    /// The level clock ran out (the time-up panel is open): the mission can no longer be won.
    void TimeUp();
    /// Shows the result panel again and logs the result.
    void CheckForPanels();
    void CarResetButton(Button* button);
    void ButtonOn();
    void collectUnused();

  private:
    void hideOnFootHud();
    /// A result panel opens: the vehicle, on the road or in the air, no longer answers the controls
    /// under it.
    void stopDriving();

    bool timedOut_ = false;
};

}  // namespace nr
