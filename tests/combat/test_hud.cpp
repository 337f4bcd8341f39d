/*
 * Checks the combat screens by reading the items drawn in the last frame: their texts, places and
 * order, and what each screen does to the clock, the cursor and the plane's controls. Keys and
 * button presses are queued first and take effect in the frame that follows. A mode changed during
 * a draw shows only from the next one, so many tests run one frame for the change and another for
 * its effects.
 */
#include "CombatFixture.h"

#include "combat/GameManager.h"
#include "combat/GameUI.h"
#include "combat/PlayerController.h"
#include "combat/TrainingController.h"
#include "platform/input/Input.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/WeaponController.h"
#include "platform/kits/WeaponLauncher.h"
#include "platform/ui/Gui.h"

#include <optional>

namespace nr::test {

class HudTest : public CombatTest {
  protected:
    // Puts the manager and the screens on one object and, if asked, adds an armed plane. Two
    // frames follow because the first draw may only find the plane, and its texts appear from the
    // next. Without a player, armor, gun and control stay null.
    void build(bool withPlayer = true) {
        SceneObject* g = scene().createDetached("Game");
        game = g->addComponent<GameManager>();
        ui = g->addComponent<GameUI>();
        ui->Logo = "logo";
        std::vector<SceneObject*> roots{g};
        if (withPlayer) {
            SceneObject* p = scene().createDetached("Plane");
            p->setTag("Player");
            p->addComponent<FlightSystem>();
            armor = p->addComponent<DamageManager123>();
            auto* wc = p->addComponent<WeaponController>();
            gun = scene().createDetached("Gun", p)->addComponent<WeaponLauncher>();
            wc->weapons = {gun};
            control = p->addComponent<PlayerController>();
            roots.push_back(p);
        }
        scene().goLive(roots);
        frames(2);
    }
    Gui& gui() { return engine->gui(); }
    // Returns a copy of the first item whose text matches exactly, or nothing. For a texture the
    // text is its name, which is how the logo is found.
    std::optional<GuiItem> item(const std::string& text) const {
        for (const GuiItem& it : engine->gui().lastFrame())
            if (it.text == text) return it;
        return std::nullopt;
    }

    GameManager* game = nullptr;
    GameUI* ui = nullptr;
    DamageManager123* armor = nullptr;
    WeaponLauncher* gun = nullptr;
    PlayerController* control = nullptr;
};

struct ScreenCase {
    int w, h;
};

class HudLayout : public HudTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(HudLayout, ThePlayingScreenShowsItsTextsInTheirPlaces) {
    const int sw = GetParam().w, sh = GetParam().h;
    gui().setScreenSize(sw, sh);
    build();
    game->AddScore(250);
    gun->ammo = 12;
    frames(1);
    struct Want {
        std::string text;
        GuiRect rect;
        int size;
        TextAnchor align;
    };
    // Texts on the right and at the bottom keep their distance from the far edge: at 1920 x 1080
    // the armour line starts at x 1700 and the ammo count at (1690, 960). The single AddScore(250)
    // counts as one kill.
    const Want wants[] = {
        {"Kills 1", {20, 20, 200, 50}, 30, TextAnchor::UpperLeft},
        {"Score 250", {20, 60, 200, 50}, 30, TextAnchor::UpperLeft},
        {"ARMOR 3000", {float(sw - 220), 20, 200, 50}, 30, TextAnchor::UpperRight},
        {"12", {float(sw - 230), float(sh - 120), 200, 30}, 16, TextAnchor::UpperRight},
        {"R Mouse : Switch Guns C : Change Camera", {20, float(sh - 50), 250, 30}, 16, TextAnchor::UpperLeft},
    };
    for (const Want& w : wants) {
        auto it = item(w.text);
        ASSERT_TRUE(it) << w.text;
        EXPECT_EQ(it->kind, GuiKind::Label) << w.text;
        EXPECT_EQ(it->rect, w.rect) << w.text;
        EXPECT_EQ(it->fontSize, w.size) << w.text;
        EXPECT_EQ(it->alignment, w.align) << w.text;
    }
    EXPECT_EQ(gui().lastFrame().size(), 5u);
}

TEST_P(HudLayout, ThePauseScreenCentresItsTitleLogoAndButtons) {
    const int sw = GetParam().w, sh = GetParam().h;
    gui().setScreenSize(sw, sh);
    // With no LogoSize set, the logo takes the texture's own size: at 1920 x 1080 its left edge is
    // 960 - 200 = 760. A set size of 140 x 100 moves that edge to 890, while the top stays at 390.
    gui().setTextureSize("logo", {400, 120});
    build();
    ui->Mode = GameUI::kPaused;
    frames(1);
    auto title = item("Pause");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->rect, (GuiRect{0, float(sh / 2 + 10), float(sw), 30}));
    EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
    auto logo = item("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->kind, GuiKind::Texture);
    EXPECT_EQ(logo->rect, (GuiRect{float(sw / 2 - 200), float(sh / 2 - 150), 400, 120}));
    EXPECT_EQ(item("Resume")->rect, (GuiRect{float(sw / 2 - 150), float(sh / 2 + 50), 300, 40}));
    EXPECT_EQ(item("Main menu")->rect, (GuiRect{float(sw / 2 - 150), float(sh / 2 + 100), 300, 40}));
    EXPECT_EQ(item("Main menu")->kind, GuiKind::Button);
    EXPECT_EQ(gui().lastFrame().front().kind, GuiKind::Box) << "the world dimmed behind";
    EXPECT_EQ(gui().lastFrame().front().rect, (GuiRect{0, 0, float(sw), float(sh)}));

    ui->LogoSize = {140, 100};
    frames(1);
    EXPECT_EQ(item("logo")->rect, (GuiRect{float(sw / 2 - 70), float(sh / 2 - 150), 140, 100}))
        << "a set size";
}

// The odd size pins down whole-number halving: 1281 / 2 gives 640 and 721 / 2 gives 360, so the
// title's top is 370.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayout,
                         ::testing::Values(ScreenCase{1920, 1080}, ScreenCase{1281, 721}));

struct WeaponCase {
    int ammo;
    float progress;
    bool infinite;
    const char* shown;  // "" : nothing
};

class WeaponLine : public ::testing::TestWithParam<WeaponCase> {};

TEST_P(WeaponLine, RoundsReloadProgressOrNothing) {
    const WeaponCase& c = GetParam();
    WeaponLauncher w;
    w.ammo = c.ammo;
    w.reloadProgress = c.progress;
    w.infiniteAmmo = c.infinite;
    EXPECT_EQ(GameUI::weaponText(w), c.shown);
}

// The percentage is what remains, cut and not rounded: 0.25 leaves 75, and 0.001 leaves 99.9,
// shown as 99. Progress shows only when ammo is 0 and progress is above 0; infinite ammo shows
// nothing in either case.
INSTANTIATE_TEST_SUITE_P(Table, WeaponLine,
                         ::testing::Values(WeaponCase{0, 0.25f, false, "Reloading 75%"},
                                           WeaponCase{0, 1, false, "Reloading 0%"},
                                           WeaponCase{0, 0.001f, false, "Reloading 99%"},
                                           WeaponCase{0, 0, false, "0"}, WeaponCase{7, 0.5f, false, "7"},
                                           WeaponCase{0, 0.25f, true, ""}, WeaponCase{30, 0, true, ""}));

TEST_F(HudTest, ScoreAndKillsStartAtZeroAndStayThereWithoutKills) {
    build();
    runFor(1);
    EXPECT_TRUE(gui().drewText("Kills 0"));
    EXPECT_TRUE(gui().drewText("Score 0"));
}

TEST_F(HudTest, EscapePausesFromTheNextDrawAndResumeOrEscapeGoesBack) {
    build();
    // Switched off by hand, so that the check below proves the playing screen switches it on again
    // in its draw.
    control->Active = false;
    engine->input().tapKey("Escape");
    frames(1);
    EXPECT_EQ(ui->Mode, GameUI::kPaused);
    EXPECT_TRUE(gui().drewText("Kills 0")) << "this draw still shows the playing screen";
    EXPECT_TRUE(control->Active);
    frames(1);
    EXPECT_TRUE(gui().drewText("Pause"));
    EXPECT_EQ(engine->time().timeScale(), 0);
    EXPECT_FALSE(control->Active);
    EXPECT_FALSE(engine->input().cursorLocked());
    frames(5);
    EXPECT_EQ(engine->time().timeScale(), 0) << "until Resume";
    // Frames still run at time scale 0, so the button can answer. Its press restores mode and
    // clock in the same frame, but the controls come back one frame later, when the playing screen
    // is drawn.
    gui().pressNext("Resume");
    frames(1);
    EXPECT_EQ(ui->Mode, GameUI::kPlaying);
    EXPECT_EQ(engine->time().timeScale(), 1);
    frames(1);
    EXPECT_TRUE(control->Active);

    for (const char* key : {"Escape", "Return"}) {
        ui->Pause();
        frames(1);
        engine->input().tapKey(key);
        frames(1);
        EXPECT_EQ(ui->Mode, GameUI::kPlaying) << key << " on the pause screen resumes";
        EXPECT_EQ(engine->time().timeScale(), 1);
    }
}

TEST_F(HudTest, MainMenuFromThePauseScreenRestoresTimeAndAsksForTheCombatMenu) {
    build();
    ui->Mode = GameUI::kPaused;
    frames(1);
    gui().pressNext("Main menu");
    frames(1);
    // The time scale belongs to the engine and not to the screen, so leaving without restoring it
    // would keep the clock stopped.
    EXPECT_EQ(engine->time().timeScale(), 1);
    EXPECT_EQ(ui->Mode, GameUI::kPlaying);
    EXPECT_TRUE(logged({"Mainmenu"})) << "no build list here: the request is refused by name";
}

TEST_F(HudTest, GameOverHoldsThePlaneButNotTheClock) {
    build();
    game->GameOver();
    frames(2);
    EXPECT_EQ(ui->Mode, GameUI::kGameOver);
    EXPECT_TRUE(gui().drewText("Game Over"));
    EXPECT_TRUE(gui().drewText("Restart"));
    EXPECT_TRUE(gui().drewText("Main menu"));
    EXPECT_FALSE(control->Active);
    EXPECT_EQ(engine->time().timeScale(), 1);

    // The pad's second button leaves for the combat menu, but not in the screen's first moments.
    engine->input().hold("Fire2", 1);
    // Held this early, the button must do nothing. After the release and a further second, a
    // single frame of holding is enough to ask for the menu.
    frames(2);
    engine->input().release("Fire2");
    frames(1);
    EXPECT_FALSE(logged({"Mainmenu"}));
    runFor(1);
    engine->input().hold("Fire2", 1);
    frames(1);
    EXPECT_TRUE(logged({"Mainmenu"}));
}

TEST_F(HudTest, OtherModesDrawNothingAndWithoutAPlayerThePlayingScreenIsEmpty) {
    build(false);
    frames(2);
    EXPECT_TRUE(gui().lastFrame().empty());
    ui->Mode = 7;
    frames(1);
    EXPECT_TRUE(gui().lastFrame().empty());
}

TEST_F(HudTest, ThePlayingScreenFindsAPlaneThatCameLater) {
    build(false);
    // This plane has no Player tag and no armour component. It must still be found, and the
    // missing armour must cost only its own line and a log entry.
    SceneObject* p = scene().createObject("Late Plane");
    p->addComponent<FlightSystem>();
    p->addComponent<PlayerController>();
    frames(1);
    EXPECT_TRUE(gui().lastFrame().empty()) << "found this draw, shown from the next";
    frames(1);
    EXPECT_TRUE(gui().drewText("Kills 0"));
    EXPECT_FALSE(gui().drewText("ARMOR 100")) << "no receiver: no armour line";
    EXPECT_TRUE(logged({"GameUI", "armour"}));
}

}  // namespace nr::test
