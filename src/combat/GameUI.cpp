/*
 * Draws the aircraft game's screen anew on every onGUI call, choosing one draw function by Mode.
 * Those functions also read the keys and buttons and write Mode back, so a change made while
 * drawing takes effect on the next call. The playing screen switches the player's controls on and
 * the other two switch them off through holdPlayer. The player and its weapon controller are held
 * weakly and looked up again once the plane is gone. Both ways out of the scene go through
 * leaveTo.
 */
#include "combat/GameUI.h"

#include "combat/DamageManager123.h"
#include "combat/GameManager.h"
#include "combat/PlayerController.h"
#include "core/SceneRefs.h"
#include "frontend/SettingsScreen.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/WeaponController.h"
#include "platform/kits/WeaponLauncher.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/ui/Gui.h"

#include <cmath>

namespace nr {

namespace {
constexpr int kBigText = 30, kSmallText = 16;
}  // namespace

GuiRect GameUI::killsRect(int, int) {
    return {20, 20, 200, 50};
}
GuiRect GameUI::scoreRect(int, int) {
    return {20, 60, 200, 50};
}
// The left edge is 220 in from the right and the width is 200, which leaves a margin of 20: on a
// screen 1280 wide the box runs from 1060 to 1260.
GuiRect GameUI::armorRect(int sw, int) {
    return {float(sw - 220), 20, 200, 50};
}
GuiRect GameUI::weaponRect(int sw, int sh) {
    return {float(sw - 230), float(sh - 120), 200, 30};
}
GuiRect GameUI::helpRect(int, int sh) {
    return {20, float(sh - 50), 250, 30};
}
// Spans the full width, so the centred alignment set in drawPanel puts the title mid-screen. It
// ends at sh / 2 + 40, 10 above the first button.
GuiRect GameUI::titleRect(int sw, int sh) {
    return {0, float(sh / 2 + 10), float(sw), 30};
}
// Centred across, with a fixed top edge. The title starts 160 below that edge, so a logo taller
// than 160 runs into it.
GuiRect GameUI::logoRect(int sw, int sh, Vec2 size) {
    return {float(sw / 2) - size.x / 2, float(sh / 2 - 150), size.x, size.y};
}
// The three buttons share one column, 300 wide and 40 high, at steps of 50, which leaves gaps of
// 10. Moving one means moving those below it.
GuiRect GameUI::firstButtonRect(int sw, int sh) {
    return {float(sw / 2 - 150), float(sh / 2 + 50), 300, 40};
}
GuiRect GameUI::menuButtonRect(int sw, int sh) {
    return {float(sw / 2 - 150), float(sh / 2 + 100), 300, 40};
}
GuiRect GameUI::settingsButtonRect(int sw, int sh) {
    return {float(sw / 2 - 150), float(sh / 2 + 150), 300, 40};
}

// Unlimited ammunition gives an empty text, which drawPlaying takes as nothing to draw. The reload
// progress counts down towards 0, so it is inverted: with no rounds and 0.25 left the text is
// "Reloading 75%". With no rounds and no reload running it is "0".
std::string GameUI::weaponText(const WeaponLauncher& w) {
    if (w.infiniteAmmo) return {};
    const float p = w.reloadProgress;
    if (w.ammo <= 0 && p > 0) return "Reloading " + std::to_string(int(std::floor((1 - p) * 100))) + "%";
    return std::to_string(w.ammo);
}

void GameUI::start() {
    game = object()->scene()->findObjectOfType<GameManager>();
    findPlayer();
}

// Sets both references together, so the weapon controller is the one on the plane just found, or
// null when there is no plane.
void GameUI::findPlayer() {
    play = object()->scene()->findObjectOfType<PlayerController>();
    weapon = play ? play->object()->getComponent<WeaponController>() : nullptr;
}

// Acts from the playing screen only, so a press during game over cannot replace that screen with
// the pause screen.
void GameUI::Pause() {
    if (Mode == kPlaying) Mode = kPaused;
}

void GameUI::onGUI() {
    Gui& gui = engine().gui();
    // Mode can be set from outside, so the start of game over is noticed here, by comparing with
    // the mode drawn last. The time is taken once, on the first game-over call, and drawGameOver
    // measures its key delay from it.
    if (Mode == kGameOver && shownMode_ != kGameOver) gameOverSince_ = engine().time().unscaledTime();
    shownMode_ = Mode;
    if (skin.set()) gui.setSkin(skin);
    switch (Mode) {
        case kPlaying:
            drawPlaying(gui);
            break;
        case kGameOver:
            drawGameOver(gui);
            break;
        case kPaused:
            drawPaused(gui);
            break;
        default:
            break;
    }
    // The skin was set for this screen only; clearing it keeps it off whatever is drawn next.
    gui.clearSkin();
}

void GameUI::drawPlaying(Gui& gui) {
    if (engine().input().getKeyDown("Escape")) Mode = kPaused;
    // Without a living plane this call only searches and draws nothing; the figures come back on
    // the call after a plane is found.
    if (!play || play->destroyed()) {
        findPlayer();
        return;
    }
    // Undoes holdPlayer after a pause. It is repeated on every playing call, so a newly found
    // plane gets its controls as well.
    play->Active = true;
    const int sw = gui.screenWidth(), sh = gui.screenHeight();

    gui.setFontSize(kBigText);
    gui.setAlignment(TextAnchor::UpperLeft);
    gui.label(killsRect(sw, sh), "Kills " + std::to_string(game ? game->Killed : 0));
    gui.label(scoreRect(sw, sh), "Score " + std::to_string(game ? game->Score : 0));
    gui.setAlignment(TextAnchor::UpperRight);
    // A missing armour component is reported once, because this code runs on every GUI call.
    if (auto* armor = play->object()->getComponent<DamageManager123>()) {
        gui.label(armorRect(sw, sh), "ARMOR " + std::to_string(armor->HP));
    } else if (!warnedArmor_) {
        logError("{}: the player's plane has no DamageManager123 to show as armour", describe(*this));
        warnedArmor_ = true;
    }

    gui.setFontSize(kSmallText);
    WeaponLauncher* launcher = nullptr;
    if (weapon && !weapon->destroyed()) {
        // The index belongs to the weapon controller, so it is checked against the list before
        // use; out of range, the weapon line is left out.
        const int i = weapon->currentWeapon;
        if (i >= 0 && i < int(weapon->weapons.size())) launcher = weapon->weapons[size_t(i)];
    }
    if (launcher && !launcher->destroyed())
        if (std::string text = weaponText(*launcher); !text.empty()) gui.label(weaponRect(sw, sh), text);
    gui.setAlignment(TextAnchor::UpperLeft);
    gui.label(helpRect(sw, sh), kHelp);
}

// Clearing Active also keeps the cursor free: PlayerController::update then returns before the
// line that would lock it again.
void GameUI::holdPlayer() {
    if (play && !play->destroyed()) play->Active = false;
    engine().input().setCursorLocked(false);
}

void GameUI::drawPanel(Gui& gui, const char* title) {
    const int sw = gui.screenWidth(), sh = gui.screenHeight();
    gui.box({0, 0, float(sw), float(sh)});
    gui.setAlignment(TextAnchor::MiddleCenter);
    gui.label(titleRect(sw, sh), title);
    // Both sides of LogoSize must be above zero for it to count; a size of 300 x 0 falls back to
    // the picture's own.
    const Vec2 size = LogoSize.x > 0 && LogoSize.y > 0 ? LogoSize : gui.textureSize(Logo);
    if (!Logo.empty()) gui.texture(logoRect(sw, sh, size), Logo);
}

bool GameUI::settingsShowing() const {
    const SettingsScreen* s = alive(Settings) ? Settings->getComponent<SettingsScreen>() : nullptr;
    return s && s->showing();
}

// Runs on every call while paused, so the time scale is held at 0 until one of the two ways out
// sets it back to 1.
void GameUI::drawPaused(Gui& gui) {
    holdPlayer();
    Time& time = gameTime();
    time.setTimeScale(0);
    // Remembers whether the settings were open on the previous call. On the first call after they
    // close, the keys are ignored, so the Escape that closed them does not also resume the game.
    const bool wasShown = settingsShown_;
    settingsShown_ = settingsShowing();
    if (settingsShown_) return;
    drawPanel(gui, "Pause");
    const int sw = gui.screenWidth(), sh = gui.screenHeight();
    // Without a pointer: Escape (or Start) takes the player back as it brought them here, Enter resumes too.
    const Input& in = engine().input();
    const bool keys =
        !wasShown && (in.getKeyDown("Escape") || in.getKeyDown("Return") || in.getKeyDown("Keypad Enter"));
    // The button comes first in the condition because the call also draws it; with the keys first,
    // a key press would skip the drawing.
    if (gui.button(firstButtonRect(sw, sh), "Resume") || keys) {
        Mode = kPlaying;
        time.setTimeScale(1);
    }
    // The time scale goes back to 1 before the scene changes, so the pause does not carry over
    // into the menu.
    if (gui.button(menuButtonRect(sw, sh), "Main menu")) {
        time.setTimeScale(1);
        Mode = kPlaying;
        leaveTo(kMenuScene);
        return;
    }
    if (Settings && gui.button(settingsButtonRect(sw, sh), "Settings")) {
        if (auto* s =
                required(Settings, *this, "Settings") ? Settings->getComponent<SettingsScreen>() : nullptr)
            s->Open();
        else
            logError("{}: Settings holds no SettingsScreen", describe(*this));
    }
}

// The time scale is left alone here, so the world goes on moving behind the panel.
void GameUI::drawGameOver(Gui& gui) {
    holdPlayer();
    drawPanel(gui, "Game Over");
    const int sw = gui.screenWidth(), sh = gui.screenHeight();
    // Without a pointer: Enter or the fire button restarts, Escape or the second button leaves; not in the
    // first moments, so a trigger still held from the fight does not skip the screen.
    const Input& in = engine().input();
    // Only keys and pad buttons wait: if the screen came up at 10.0 s, they count from 10.75 s.
    // The drawn buttons work at once. Unscaled time keeps the delay the same at any time scale.
    const bool settled = engine().time().unscaledTime() - gameOverSince_ >= kGameOverKeyDelay;
    const bool restart =
        settled && (in.getKeyDown("Return") || in.getKeyDown("Keypad Enter") || in.getButtonDown("Fire1"));
    const bool leave = settled && (in.getKeyDown("Escape") || in.getButtonDown("Fire2"));
    // Restarting loads the active scene again by name. The return makes restart win when both
    // choices arrive in the same call, so only one scene load is asked for.
    if (gui.button(firstButtonRect(sw, sh), "Restart") || restart) {
        leaveTo(engine().scenes().activeSceneName());
        return;
    }
    if (gui.button(menuButtonRect(sw, sh), "Main menu") || leave) leaveTo(kMenuScene);
}

void GameUI::leaveTo(const std::string& scene) {
    engine().scenes().loadScene(scene);
}

}  // namespace nr

using nr::GameUI;

NR_REGISTER(GameUI, c) {
    c.field("skin", &GameUI::skin);
    c.field("Logo", &GameUI::Logo);
    c.field("Mode", &GameUI::Mode);
    c.field("LogoSize", &GameUI::LogoSize);
    c.field("Settings", &GameUI::Settings);
    c.op("Pause", &GameUI::Pause);
}
