/*
 * Checks the menu screens and their small panels by building the objects in code, letting them go
 * live, and then calling handlers or letting time run. buildMenu wires up the shared menu
 * behaviour, while tests of other components build their own trees in the fixture's scene. Results
 * are read from the objects themselves and from the engine's services, such as settings, audio,
 * analytics and the console. The timed tests look shortly before and shortly after the expected
 * moment, so a shift in either direction fails.
 */
#include "../platform/CaseName.h"
#include "../platform/EngineFixture.h"

#include "app/MainMenu.h"
#include "app/MoreGames.h"
#include "app/OnEnalble.h"
#include "app/PanelDealy1.h"
#include "app/PopUp.h"
#include "app/RateUS.h"
#include "app/Vok52_Mainmenu_script.h"
#include "platform/audio/Audio.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <optional>

namespace nr::test {
namespace {

class MenuTest : public QuietEngineTest {
  protected:
    /// The menu behaviour with a background and the two sound buttons (sound-on shown), live.
    void buildMenu(std::vector<std::string> pictures = {"glow", "wave", "ring"}) {
        SceneObject* root = scene().createDetached("Menu");
        menu = root->addComponent<Vok52_Mainmenu_script>();
        menu->sourceBg = scene().createDetached("Backdrop", root)->addComponent<Image>();
        menu->menuBg = std::move(pictures);
        menu->soundOn = scene().createDetached("Sound On", root)->addComponent<Button>();
        menu->soundOff = scene().createDetached("Sound Off", root)->addComponent<Button>();
        menu->soundOff->object()->setActive(false);
        // The tree goes live after its fields are filled, so the menu's first frame already finds
        // its pictures and buttons. Settings that this frame should read must be stored before
        // buildMenu is called.
        scene().goLive({root});
        frames(1);
    }
    SettingsStore& settings() { return engine->settings(); }
    float volume() { return engine->audio().masterVolume(); }

    Vok52_Mainmenu_script* menu = nullptr;
};

struct VolumeCase {
    std::optional<int> stored;  // nullopt: a fresh install
    float volume;
};

class StoredSound : public MenuTest, public ::testing::WithParamInterface<VolumeCase> {};

// The stored number is a mute flag: nothing stored or 0 gives volume 1, and a value other than 0
// gives silence, as the row with 7 shows.
TEST_P(StoredSound, FirstFrameRestoresTheVolumeAndShowsTheMatchingSwitch) {
    if (GetParam().stored) settings().setInt("sound", *GetParam().stored);
    // Half volume matches neither expected result, so the test fails if the menu leaves the volume
    // alone.
    engine->audio().setMasterVolume(0.5f);
    buildMenu();  // saved showing "sound on"
    EXPECT_FLOAT_EQ(volume(), GetParam().volume);
    bool muted = GetParam().volume == 0;
    EXPECT_EQ(menu->soundOn->object()->activeSelf(), !muted);
    EXPECT_EQ(menu->soundOff->object()->activeSelf(), muted);
    EXPECT_TRUE(engine->application().keepScreenAwake());
}

INSTANTIATE_TEST_SUITE_P(Table, StoredSound,
                         ::testing::Values(VolumeCase{std::nullopt, 1}, VolumeCase{0, 1}, VolumeCase{1, 0},
                                           VolumeCase{7, 0}),
                         [](const auto& info) {
                             // A stored 7 gives the suffix "Stored" plus its number; the empty
                             // optional has no number to print and gets a name of its own.
                             const auto& s = info.param.stored;
                             return s ? "Stored" + caseNumber(*s) : std::string("FreshInstall");
                         });

TEST_F(MenuTest, BackgroundsCycleEverySixSecondsFromTheFirstAtOnce) {
    buildMenu();
    std::vector<std::string> shown{menu->sourceBg->sprite};
    // Each round ends on a multiple of 6 s: the old picture must still be there 5.9 s in, and the
    // next one 0.1 s later. Four changes over three pictures also cover the wrap from ring back to
    // glow.
    for (int i = 0; i < 4; ++i) {
        runFor(5.9);
        EXPECT_EQ(menu->sourceBg->sprite, shown.back()) << "step " << i;
        runFor(0.1);
        shown.push_back(menu->sourceBg->sprite);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"glow", "wave", "ring", "glow", "wave"}));
    EXPECT_EQ(menu->runningCoroutines(), 1);
}

TEST_F(MenuTest, BackgroundCycleStandsStillWhilePausedOnArrival) {
    engine->time().setTimeScale(0);
    buildMenu();
    runFor(30);
    EXPECT_EQ(menu->sourceBg->sprite, "glow");
    // The first picture needs no waiting, and count has already moved on to index 1, the picture
    // that would come next.
    EXPECT_EQ(menu->count, 1);
}

TEST_F(MenuTest, NoBackgroundsIsReportedOnceAndEndsTheCycle) {
    buildMenu({});
    // 13 s spans two further changes at 6 and 12 s, so a cycle that kept going would log its error
    // again.
    runFor(13);
    int errors = 0;
    for (const ConsoleLine& l : console().lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(
        console().contains("Vok52_Mainmenu_script on 'Menu': menuBg[0] is past the list (0 elements)"));
    EXPECT_EQ(menu->runningCoroutines(), 0);
}

// The button names the state it is shown in, not the one it leads to: pressing SOUNDON stores 1
// and mutes, pressing SOUNDOFF stores 0 and restores full volume.
TEST_F(MenuTest, SoundButtonsSwapStoreAndSetTheVolume) {
    buildMenu();
    menu->OnButtunClick("SOUNDON");
    EXPECT_EQ(settings().getInt("sound"), 1);
    EXPECT_FLOAT_EQ(volume(), 0);
    EXPECT_TRUE(menu->soundOff->object()->activeSelf());
    EXPECT_FALSE(menu->soundOn->object()->activeSelf());
    menu->OnButtunClick("SOUNDOFF");
    EXPECT_EQ(settings().getInt("sound"), 0);
    EXPECT_FLOAT_EQ(volume(), 1);
    EXPECT_FALSE(menu->soundOff->object()->activeSelf());
    EXPECT_TRUE(menu->soundOn->object()->activeSelf());
}

TEST_F(MenuTest, OnlyTheExactNamesAct) {
    buildMenu();
    // The sound buttons write 1 or 0, so a 5 that survives proves that neither branch ran. It is
    // stored after buildMenu because the first frame would take it for muted, and the volume check
    // below expects 1.
    settings().setInt("sound", 5);
    for (const char* name : {"yes", "Yes", "YES ", "soundon", "SOUND ON", "SOUNDON ", "NO", "EXIT", "PRIVACY",
                             "RATE", "MORE", ""}) {
        menu->OnButtunClick(name);
        EXPECT_FALSE(engine->application().quitRequested()) << name;
        EXPECT_EQ(settings().getInt("sound"), 5) << name;
        EXPECT_FLOAT_EQ(volume(), 1) << name;
        EXPECT_TRUE(menu->soundOn->object()->activeSelf()) << name;
    }
    menu->OnButtunClick("YES");
    EXPECT_TRUE(engine->application().quitRequested());
}

TEST_F(MenuTest, AMissingSoundButtonIsReportedAndTheRestStillHappens) {
    buildMenu();
    // Cleared after the first frame, so the missing reference is first met by the click. Hiding
    // the other button, storing the flag and muting must not depend on it.
    menu->soundOff = nullptr;
    menu->OnButtunClick("SOUNDON");
    EXPECT_TRUE(console().contains("Vok52_Mainmenu_script on 'Menu': soundOff is not set"));
    EXPECT_FALSE(menu->soundOn->object()->activeSelf());
    EXPECT_EQ(settings().getInt("sound"), 1);
    EXPECT_FLOAT_EQ(volume(), 0);
}

TEST_F(MenuTest, PlayLogsAndLeavesFourSecondsLaterOncePerPress) {
    buildMenu();
    // The space before the underscore is part of the event name, and the count is looked up by
    // this exact string.
    const char* event = "level_started_Play _MainMenu";
    menu->play();
    runFor(2);
    menu->play();
    runFor(1.9);
    EXPECT_EQ(engine->analytics().count(event), 0);
    runFor(0.2);
    EXPECT_EQ(engine->analytics().count(event), 1);
    EXPECT_TRUE(console().contains("level  Play "));
    runFor(2);
    EXPECT_EQ(engine->analytics().count(event), 2);
}

TEST_F(MenuTest, PlayDelayStandsStillWhilePaused) {
    buildMenu();
    engine->time().setTimeScale(0);
    menu->play();
    runFor(10);
    EXPECT_EQ(engine->analytics().count("level_started_Play _MainMenu"), 0);
}

TEST_F(MenuTest, RateAndMoreSendTheirEvents) {
    buildMenu();
    menu->rateus();
    menu->moreapps();
    menu->privacy();
    // The whole list is compared, in order, so this also shows that privacy sends no event.
    EXPECT_EQ(engine->analytics().sent(), (std::vector<std::string>{"level_started_Rateus _MainMenu",
                                                                    "level_started_Moreapps _MainMenu"}));
}

TEST_F(MenuTest, OtherMenuResetsTheTimeScaleAndOpensAndClosesTheExitPanel) {
    // Set before the menu goes live, as if the player had come from a paused game; the first frame
    // has to bring it back to 1.
    engine->time().setTimeScale(0);
    SceneObject* root = scene().createDetached("Other Menu");
    auto* other = root->addComponent<MainMenu>();
    other->_exitpannel = scene().createDetached("Exit Panel", root);
    other->_exitpannel->setActive(false);
    scene().goLive({root});
    frames(1);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1);
    other->_exit();
    EXPECT_TRUE(other->_exitpannel->activeSelf());
    other->no();
    EXPECT_FALSE(other->_exitpannel->activeSelf());
    other->_play();  // "Vok17LEVEL" is not in this build: reported, and the scene stays
    frames(1);
    EXPECT_TRUE(console().contains("scene manager: no scene \"Vok17LEVEL\" in the build list"));
    EXPECT_FALSE(root->destroyed());
    EXPECT_FALSE(engine->application().quitRequested());
    other->yes();
    EXPECT_TRUE(engine->application().quitRequested());
}

TEST_F(MenuTest, StoreButtonsAddTheirPageToWhatTheButtonAlreadyDoes) {
    SceneObject* rate = scene().createDetached("Rate");
    SceneObject* more = scene().createDetached("More");
    auto* rateButton = rate->addComponent<Button>();
    auto* moreButton = more->addComponent<Button>();
    int own = 0;
    // Registered before RateUS is added, so the count shows that the component adds its own action
    // without displacing this one.
    rateButton->addListener([&] { ++own; });
    rate->addComponent<RateUS>();
    more->addComponent<MoreGames>();
    // Without a Button on its object, RateUS has nothing to fill RateUSButton with and reports the
    // field.
    SceneObject* bare = scene().createDetached("Bare");
    bare->addComponent<RateUS>();
    scene().goLive({rate, more, bare});
    frames(1);
    rateButton->click();
    moreButton->click();
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(console().contains("RateUs"));
    EXPECT_TRUE(console().contains("MoreApps"));
    EXPECT_EQ(rate->getComponent<RateUS>()->RateUSButton, rateButton);
    EXPECT_TRUE(console().contains("RateUS on 'Bare': RateUSButton is not set"));
}

TEST_F(MenuTest, ExitButtonShowsTwoAndAHalfSecondsAfterTheLastOpening) {
    SceneObject* panel = scene().createDetached("Panel");
    panel->setActive(false);
    SceneObject* exit = scene().createDetached("Exit", panel);
    exit->setActive(false);
    panel->addComponent<OnEnalble>()->ExitButton = exit;
    scene().goLive({panel});
    panel->setActive(true);
    // Opened at 0 and again at 1 s, so the button is due at 1 + 2.5 = 3.5 s. It is checked at 3.4
    // and 3.55; a wait left over from the first opening would have shown it at 2.5.
    runFor(1);
    panel->setActive(false);
    panel->setActive(true);
    runFor(2.4);
    EXPECT_FALSE(exit->activeSelf());
    runFor(0.15);
    EXPECT_TRUE(exit->activeSelf());
}

TEST_F(MenuTest, BarFillsInHalfTheTimeOnTheFirstOpeningAndInFullLater) {
    SceneObject* panel = scene().createDetached("Panel");
    panel->setActive(false);
    auto* filler = panel->addComponent<PanelDealy1>();
    filler->Bar = scene().createDetached("Bar", panel)->addComponent<Image>();
    filler->Bar->filled = true;
    filler->Bar->setFillAmount(0);
    // With a delay of 2 the first opening fills the bar in 1 s, checked at 0.9 and 1.05, and the
    // next one in the full 2 s, checked at 1.9 and 2.05.
    filler->TimeDelay = 2;
    scene().goLive({panel});
    engine->time().setTimeScale(0.5f);
    panel->setActive(true);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1);
    runFor(0.9);
    EXPECT_LT(filler->Bar->fillAmount(), 1);
    runFor(0.15);
    EXPECT_FLOAT_EQ(filler->Bar->fillAmount(), 1);
    EXPECT_EQ(filler->runningCoroutines(), 0);

    // Slowed down again so that closing the panel, too, is seen to put the time scale back to 1,
    // besides emptying the bar for the next opening.
    engine->time().setTimeScale(0.5f);
    panel->setActive(false);
    EXPECT_FLOAT_EQ(filler->Bar->fillAmount(), 0);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1);
    panel->setActive(true);
    runFor(1.9);
    EXPECT_LT(filler->Bar->fillAmount(), 1);
    runFor(0.15);
    EXPECT_FLOAT_EQ(filler->Bar->fillAmount(), 1);
}

TEST_F(MenuTest, PopUpOpensItsPanelWithItsText) {
    // The owner stays off until its references are set and it has gone live; switching it on is
    // what opens the card and fills in the text.
    SceneObject* owner = scene().createDetached("Privacy");
    owner->setActive(false);
    auto* pop = owner->addComponent<PopUp>();
    pop->pop_up_panel = scene().createDetached("Card", owner);
    pop->pop_up_panel->setActive(false);
    pop->pop_up_text = scene().createDetached("Message", pop->pop_up_panel)->addComponent<Text>();
    pop->text_to_show = "Your progress stays here.";
    scene().goLive({owner});
    owner->setActive(true);
    EXPECT_TRUE(pop->pop_up_panel->activeSelf());
    EXPECT_EQ(pop->pop_up_text->text, "Your progress stays here.");
}

}  // namespace
}  // namespace nr::test
