/*
 * Covers three timed behaviours: the splash that hands over to the next scene, the loading overlay
 * that fills a bar and hides itself, and a panel shown after a delay. SplashTest loads real scenes
 * from a build list written to a content directory, while Overlay builds its objects in code and
 * switches them on at a known moment. Time is advanced to just before and just after each
 * deadline. Several tests also pause, restart or cancel a wait, since a leftover routine would act
 * too early.
 */
#include "../platform/CaseName.h"
#include "../platform/EngineFixture.h"
#include "../platform/TempDir.h"

#include "app/LoadingController.h"
#include "app/MiniGameIndex.h"
#include "app/loadingoff.h"
#include "app/splas.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Slider.h"

namespace nr::test {
namespace {

// A build list of two scenes: a splash and a menu that can go back to it.
class SplashTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        // The position in this list is the build index: Splash is 0 and Menu is 1. The scene files
        // are set up before the build list is loaded from the same directory, and loading index 0
        // starts the splash.
        content_.scenes({
            {"Splash", "splash.json",
             R"({"objects": [{"name": "Splash", "components": [{"type": "splas"}]}]})"},
            {"Menu", "menu.json",
             R"({"objects": [{"name": "Back", "components": [{"type": "MiniGameIndex"}]}]})"},
        });
        QuietEngineTest::SetUp();
        ASSERT_TRUE(engine->scenes().loadBuildList(content_.path()));
        ASSERT_TRUE(engine->scenes().loadSceneNow(0));
    }
    // TearDown runs after a hand-over too: nothing of the splash may be left behind.
    std::string active() { return engine->scenes().activeSceneName(); }

    ContentDir content_{"nr-splash"};
};

TEST_F(SplashTest, HandsOverToBuildIndexOneAfterSevenSecondsAndKeepsTheScreenOn) {
    frames(1);
    EXPECT_TRUE(engine->application().keepScreenAwake());
    runFor(6.9);
    EXPECT_EQ(active(), "Splash");
    runFor(0.2);
    EXPECT_EQ(active(), "Menu");
}

// 20 s at time scale 0 must not count towards the 7 s; after the pause the full wait is still to
// come.
TEST_F(SplashTest, StandsStillWhilePaused) {
    engine->time().setTimeScale(0);
    runFor(20);
    EXPECT_EQ(active(), "Splash");
    engine->time().setTimeScale(1);
    runFor(7.1);
    EXPECT_EQ(active(), "Menu");
}

TEST_F(SplashTest, GoingBackToIndexZeroRepeatsTheSplash) {
    runFor(7.2);
    ASSERT_EQ(active(), "Menu");
    scene().find("Back")->getComponent<MiniGameIndex>()->LoadScene();
    frames(1);
    EXPECT_EQ(active(), "Splash");
    // The second splash waits its own 7 s, counted from the return: still there after 6.8, gone
    // after 7.2.
    runFor(6.8);
    EXPECT_EQ(active(), "Splash");
    runFor(0.4);
    EXPECT_EQ(active(), "Menu");
}

// The timed overlay, built in code: an overlay object with its bar below it.
class Overlay : public QuietEngineTest {
  protected:
    void build(float maxValue, float value = 0, bool isSplash = false, bool withBar = true) {
        overlayObject = scene().createDetached("Overlay");
        overlayObject->setActive(false);
        controller = overlayObject->addComponent<LoadingController>();
        controller->isSplash = isSplash;
        SceneObject* b = scene().createDetached("Bar", overlayObject);
        bar = b->addComponent<Slider>();
        // The range is set first so that a start value such as 10.5 fits in it.
        bar->maxValue = maxValue;
        bar->setValue(value);
        if (withBar) controller->load = bar;
        // Goes live switched off, so the overlay's routines begin with the setActive below and the
        // tests can count seconds from there.
        scene().goLive({overlayObject});
        frames(1);
        overlayObject->setActive(true);
    }
    SceneObject* overlayObject = nullptr;
    LoadingController* controller = nullptr;
    Slider* bar = nullptr;
};

struct FillCase {
    float maxValue;
    float start;
    double at;  // seconds after switching on
    float expected;
};

class OverlayFill : public Overlay, public ::testing::WithParamInterface<FillCase> {};

TEST_P(OverlayFill, StepsHalfAUnitEveryQuarterSecondUpToTenAndAHalf) {
    const FillCase& c = GetParam();
    build(c.maxValue, c.start);
    runFor(c.at);
    EXPECT_FLOAT_EQ(bar->value(), c.expected);
    EXPECT_TRUE(overlayObject->activeSelf());
}

// Steps fall at 0.25, 0.5, 0.75 s and so on. From 0 with room to 20, 5.2 s holds 20 steps and
// gives 10, and the 21st at 5.25 gives 10.5, where the filling stops. A maximum of 1 is reached
// after two steps and held. Starting at 3, four steps by 1.05 s give 5.
INSTANTIATE_TEST_SUITE_P(
    Table, OverlayFill,
    ::testing::Values(FillCase{1, 0, 0.2, 0}, FillCase{1, 0, 0.3, 0.5}, FillCase{1, 0, 0.55, 1},
                      FillCase{1, 0, 5.4, 1}, FillCase{20, 0, 5.2, 10}, FillCase{20, 0, 5.3, 10.5},
                      FillCase{20, 0, 5.45, 10.5}, FillCase{20, 10.5, 5.4, 10.5}, FillCase{20, 3, 1.05, 5}),
    [](const auto& info) {
        const FillCase& c = info.param;
        return "Max" + caseNumber(c.maxValue) + "From" + caseNumber(c.start) + "At" + caseNumber(c.at) + "s";
    });

TEST_F(Overlay, HidesAfterFiveAndAHalfSecondsWithTheBarEmptiedAndStartsOverWhenShownAgain) {
    build(20);
    runFor(5.45);
    EXPECT_TRUE(overlayObject->activeSelf());
    runFor(0.1);
    EXPECT_FALSE(overlayObject->activeSelf());
    EXPECT_FLOAT_EQ(bar->value(), 0);
    EXPECT_EQ(controller->runningCoroutines(), 0);

    // The second showing has to begin from an empty bar and a fresh 5.5 s: four steps give 2 at
    // 1.05 s, and the overlay hides between 5.45 and 5.55 s.
    overlayObject->setActive(true);
    runFor(1.05);
    EXPECT_FLOAT_EQ(bar->value(), 2);
    runFor(4.4);
    EXPECT_TRUE(overlayObject->activeSelf());
    runFor(0.1);
    EXPECT_FALSE(overlayObject->activeSelf());
}

TEST_F(Overlay, AFullBarEndsTheFillRoutineAtItsFirstCheck) {
    build(20, 10.5);
    EXPECT_EQ(controller->runningCoroutines(), 2);
    // The fill routine first looks at the bar after its 0.25 s wait, finds 10.5 and ends.
    runFor(0.3);
    EXPECT_EQ(controller->runningCoroutines(), 1);  // only the hide routine is left
}

TEST_F(Overlay, NothingMovesWhilePaused) {
    engine->time().setTimeScale(0);
    build(20);
    runFor(30);
    EXPECT_FLOAT_EQ(bar->value(), 0);
    EXPECT_TRUE(overlayObject->activeSelf());
    engine->time().setTimeScale(1);
    runFor(5.55);
    EXPECT_FALSE(overlayObject->activeSelf());
}

TEST_F(Overlay, IsSplashRunsTheSecondPairUnderItsOwnNames) {
    for (bool splash : {false, true}) {
        build(20, 0, splash);
        // Stopping the fill routine by the name that belongs to the flag must leave the bar at 0
        // and the hide routine running. Had the overlay started the other pair, the stop would
        // miss and the bar would reach 2 by 1.05 s.
        controller->stopCoroutine(splash ? "LoadingFill2" : "LoadingFill");
        runFor(1.05);
        EXPECT_FLOAT_EQ(bar->value(), 0) << "isSplash " << splash;
        EXPECT_EQ(controller->runningCoroutines(), 1);
    }
}

TEST_F(Overlay, SwitchingOnlyTheComponentOffAndOnStartsThePairOver) {
    build(20);
    runFor(3);
    controller->setEnabled(false);
    controller->setEnabled(true);
    // Two, not four: switching off has ended the old pair. A surviving hide routine would switch
    // the overlay off 2.5 s from here instead of 5.5.
    EXPECT_EQ(controller->runningCoroutines(), 2);
    runFor(5.45);
    EXPECT_TRUE(overlayObject->activeSelf());
    runFor(0.1);
    EXPECT_FALSE(overlayObject->activeSelf());
}

TEST_F(Overlay, AMissingBarIsReportedAndTheOverlayStillHides) {
    build(20, 0, false, false);
    runFor(5.6);
    EXPECT_FALSE(overlayObject->activeSelf());
    EXPECT_TRUE(console().contains("LoadingController on 'Overlay': load is not set"));
}

TEST_F(Overlay, DelayedPanelShowsSixSecondsAfterTheLastSwitchOn) {
    SceneObject* owner = scene().createDetached("Owner");
    SceneObject* panel = scene().createDetached("Panel");
    panel->setActive(false);
    owner->setActive(false);
    owner->addComponent<loadingoff>()->selectionpanel = panel;
    scene().goLive({owner, panel});
    owner->setActive(true);
    runFor(2);
    owner->setActive(false);  // cancels the wait
    // 7 s have passed since the first switch-on, so a wait of 6 s that had not been cancelled
    // would have shown the panel by now.
    runFor(5);
    EXPECT_FALSE(panel->activeSelf());
    owner->setActive(true);
    runFor(5.9);
    EXPECT_FALSE(panel->activeSelf());
    runFor(0.15);
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace nr::test
