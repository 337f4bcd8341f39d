/*
 * Drives the flow manager through wins, fails, menu buttons, the vehicle reset and the result
 * watcher, and checks the outcome in stored settings, static flags, panels, time scale and
 * analytics events. A win is handled inside the GameComplete call, while a fail flag or an expired
 * clock is noticed by the next frame, so those tests run a frame before looking. Flags that a test
 * raises are set after play, except where the clearing itself is under test.
 */
#include "../platform/CaseName.h"
#include "MissionScene.h"

#include "mission/CheckForPanels.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"

#include <cctype>
#include <optional>

namespace nr::test {

// One win: the level played, the highest unlocked level stored beforehand, and what must be stored
// afterwards.
struct UnlockCase {
    int clevels;
    int levels;
    int stored;  // "levels" after the win
};

class UnlockRule : public MissionTest, public ::testing::WithParamInterface<UnlockCase> {};

// The unlock moves on when the level won equals the stored one and is at most 8: {3, 3} gives 4
// and {8, 8} gives 9, while {9, 9} stays 9. A replay such as {2, 3} leaves 3 in place, and {5, 3}
// shows that equality is needed, not merely a level at or above the stored one.
TEST_P(UnlockRule, WinStoresTheNextLevelOnlyForTheHighestUnlockedOneUpToEight) {
    const UnlockCase& c = GetParam();
    settings().setInt("levels", c.levels);
    play(c.clevels);
    Vok52GAME_MANAGER::isGameOver = true;
    flow->GameComplete();
    EXPECT_EQ(settings().getInt("levels"), c.stored);
    // Kept for the level screen's marks, story levels only (10 is reached by hand).
    EXPECT_EQ(settings().getInt("levelsWon"), c.clevels < 10 ? 1 << c.clevels : 0);
    EXPECT_TRUE(flow->GameWin->activeSelf());
    EXPECT_FALSE(onFootHud->activeSelf());
    // Despite its name, ispause is true while the clock runs: PAUSE sets it to false and RESUME to
    // true. False here means that the win stopped the clock.
    EXPECT_FALSE(TIMER::ispause);
    // The win uses up its request, so a second GameComplete does nothing until the flag is raised
    // again.
    EXPECT_FALSE(Vok52GAME_MANAGER::isGameOver);
}

INSTANTIATE_TEST_SUITE_P(Table, UnlockRule,
                         ::testing::Values(UnlockCase{0, 0, 1}, UnlockCase{3, 3, 4}, UnlockCase{2, 3, 3},
                                           UnlockCase{8, 8, 9}, UnlockCase{9, 9, 9}, UnlockCase{10, 10, 10},
                                           // a hand-edited store: the won level above the unlocked one
                                           UnlockCase{5, 3, 3}),
                         [](const auto& info) {
                             return "Won" + caseNumber(info.param.clevels) + "WithLevels" +
                                    caseNumber(info.param.levels);
                         });

// Three calls in turn: one without the flag, one with it followed at once by a repeat, and one
// with the flag raised anew. The last reopens the panel but leaves "levels" at 4, because the
// level played is 3 and no longer the highest unlocked.
TEST_F(MissionTest, WinNeedsTheGameOverFlagAndUnlocksOnce) {
    play(3);
    settings().setInt("levels", 3);
    flow->GameComplete();
    EXPECT_FALSE(flow->GameWin->activeSelf());
    EXPECT_TRUE(TIMER::ispause);

    Vok52GAME_MANAGER::isGameOver = true;
    flow->GameComplete();
    flow->GameComplete();  // no new rise: nothing
    EXPECT_EQ(settings().getInt("levels"), 4);
    // Closed by hand so that the check below can pass only if the second request opens it again.
    flow->GameWin->setActive(false);
    Vok52GAME_MANAGER::isGameOver = true;  // a second request
    flow->GameComplete();
    EXPECT_TRUE(flow->GameWin->activeSelf());
    EXPECT_EQ(settings().getInt("levels"), 4);
}

// The time-out sets the win flag too; neither it nor a fail may let a later arrival win or unlock.
class LostMission : public MissionTest, public ::testing::WithParamInterface<bool> {};

// Level 2 is played with 2 stored, so a win that slipped through would store 3. Both ways of
// losing must block it: the clock running out and the fail flag.
TEST_P(LostMission, CannotBeWonOrUnlockAfterwards) {
    const bool byClock = GetParam();
    settings().setInt("levels", 2);
    play(2);
    if (byClock) {
        // Puts the remaining time straight to zero, so one frame is enough instead of 120 seconds.
        timer->PT = 0;
    } else {
        Vok52GAME_MANAGER::isGameFail = true;
    }
    frames(1);
    // An assertion rather than an expectation: without a lost mission the checks below would prove
    // nothing.
    ASSERT_TRUE((byClock ? timer->FAILPANANL : flow->GameFail)->activeSelf());
    Vok52GAME_MANAGER::isGameOver = true;  // what the destination zone sets before it asks
    flow->GameComplete();
    EXPECT_FALSE(flow->GameWin->activeSelf());
    EXPECT_EQ(settings().getInt("levels"), 2);
}

INSTANTIATE_TEST_SUITE_P(TimeUpOrFail, LostMission, ::testing::Bool());

// Both flags are raised before any scene exists, as if left over from an earlier mission. The fail
// panel staying shut after the first frame shows that they are cleared before the flow manager
// acts on them.
TEST_F(MissionTest, CreatingTheFlowManagerClearsTheMissionFlags) {
    Vok52GAME_MANAGER::isGameOver = true;
    Vok52GAME_MANAGER::isGameFail = true;
    play(0);
    EXPECT_FALSE(Vok52GAME_MANAGER::isGameOver);
    EXPECT_FALSE(flow->failed);
    EXPECT_FALSE(flow->GameFail->activeSelf());
    EXPECT_EQ(Vok52GAME_MANAGER::instance, flow);
}

TEST_F(MissionTest, FailSignalOpensTheFailPanelOnTheNextFrameEvenOverTheWinPanel) {
    play(5);
    flow->GameWin->setActive(true);
    Vok52GAME_MANAGER::isGameFail = true;
    frames(1);
    EXPECT_FALSE(Vok52GAME_MANAGER::isGameFail);
    EXPECT_TRUE(flow->failed);
    EXPECT_TRUE(flow->GameFail->activeSelf());
    // The fail does not close a win panel that is already open; both stay active.
    EXPECT_TRUE(flow->GameWin->activeSelf());
    EXPECT_FALSE(onFootHud->activeSelf());
}

// One button name and its expected effects. An empty clock entry means the click must leave
// TIMER::ispause alone, which differs from expecting false.
struct ButtonCase {
    const char* name;
    const char* event;          // nullptr: none
    std::optional<bool> clock;  // nullopt: left as it was
    float timeScaleAfter;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

class ButtonDispatcher : public MissionTest, public ::testing::WithParamInterface<ButtonCase> {
  protected:
    // Table rows are made before any scene exists, so they name panels by string and the lookup
    // waits until the test has built them.
    SceneObject* panel(const std::string& name) {
        if (name == "PausePanel") return flow->pausePanal;
        if (name == "WinPanel") return flow->GameWin;
        if (name == "FailPanel") return flow->GameFail;
        if (name == "ExitPanel") return flow->ExitPanal;
        if (name == "OnFootHud") return onFootHud;
        ADD_FAILURE() << "no panel " << name;
        return nullptr;
    }
};

TEST_P(ButtonDispatcher, EachNameHasItsEffects) {
    const ButtonCase& c = GetParam();
    play(3);
    // Start from a state every row can change: the clock the other way, half speed, every panel open.
    TIMER::ispause = c.clock ? !*c.clock : true;
    engine->time().setTimeScale(0.5f);
    for (const char* p : {"PausePanel", "WinPanel", "FailPanel", "ExitPanel"}) panel(p)->setActive(true);
    // Panels the row expects to see are closed first, and those it expects hidden stay open, so
    // each check needs the click to have changed something. The on-foot HUD is not in the list
    // above; it is active from build.
    for (const char* p : c.shown) panel(p)->setActive(false);
    engine->analytics().clearRecord();

    flow->OnButtunClick(c.name);

    // Without a clock entry the flag started as true, so true is also what an untouched flag must
    // still be.
    EXPECT_EQ(TIMER::ispause, c.clock.value_or(true));
    EXPECT_FLOAT_EQ(engine->time().timeScale(), c.timeScaleAfter);
    for (const char* p : c.shown) EXPECT_TRUE(panel(p)->activeSelf()) << p;
    for (const char* p : c.hidden) EXPECT_FALSE(panel(p)->activeSelf()) << p;
    std::vector<std::string> expected;
    // The suffix is the stored level from play(3), so PAUSE must send
    // "level_started_GamePlay_Pause_3" and nothing else.
    if (c.event) expected.push_back(std::string("level_started_") + c.event + "_3");
    EXPECT_EQ(engine->analytics().sent(), expected);
    EXPECT_EQ(engine->application().quitRequested(), std::string(c.name) == "YES");
}

// A time scale of 0.5 in a row means the click left it untouched. The last two rows show that
// names match exactly: lower case "pause" and "RESUME " with a trailing space do nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonDispatcher,
    ::testing::Values(ButtonCase{"PAUSE", "GamePlay_Pause", false, 0, {"PausePanel"}, {}},
                      ButtonCase{"RESUME", nullptr, true, 1, {}, {"PausePanel"}},
                      ButtonCase{"HOME", "GamePlay_Home", {}, 0.5f, {}, {}},
                      ButtonCase{"RESTART", "GamePlay_Restart", true, 1, {}, {"PausePanel"}},
                      ButtonCase{"RESTARTFAIL", "GamePlayFail_Restart", {}, 1, {}, {"FailPanel"}},
                      ButtonCase{"RESTARTWIN", "GamePlaySuccess_Restart", true, 1, {}, {}},
                      ButtonCase{"NEXT", "GamePlay_Next", true, 1, {}, {}},
                      ButtonCase{"EXIT", nullptr, {}, 0.5f, {"ExitPanel"}, {"WinPanel"}},
                      ButtonCase{"NO", nullptr, {}, 0.5f, {"WinPanel"}, {"ExitPanel", "OnFootHud"}},
                      ButtonCase{"YES", nullptr, {}, 0.5f, {}, {}},
                      ButtonCase{"pause", nullptr, {}, 0.5f, {}, {}},
                      ButtonCase{"RESUME ", nullptr, {}, 0.5f, {}, {}}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may not contain a space, so "RESUME " becomes "RESUME_". The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // The index keeps names unique whatever the replacement does, as in "RESUME_1" and
        // "RESUME__11".
        return n + "_" + std::to_string(info.index);
    });

TEST_F(MissionTest, PauseThenResumeRunsTheClockOnFromWhereItStood) {
    play(0);
    runFor(2.5);
    int before = timer->PT;
    // Two whole seconds have passed out of 120; the half second does not show yet.
    ASSERT_EQ(before, 118);
    flow->OnButtunClick("PAUSE");
    runFor(5);
    EXPECT_EQ(timer->PT, before);
    flow->OnButtunClick("RESUME");
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1);
    EXPECT_FALSE(flow->pausePanal->activeSelf());
    // One more second falls due whether the earlier half second is kept (0.5 + 1.05 = 1.55) or
    // dropped (1.05), so the check does not depend on which.
    runFor(1.05);
    EXPECT_EQ(timer->PT, before - 1);
}

TEST_F(MissionTest, ResetButtonLiftsTheVehicleAndIsNotPressableForTenSeconds) {
    play(0);
    SceneObject* b = make("ResetButton");
    scene().goLive({b});
    Button* button = b->addComponent<Button>();
    Vec3 before = vehicle->localPosition();

    flow->CarResetButton(button);
    // The shift runs along the fixed axes, not the vehicle's facing: from (3, 0, 0) on level 0 it
    // lands at (3, 2.5, -5).
    expectNear(vehicle->localPosition(), {before.x, before.y + 2.5f, before.z - 5});
    EXPECT_EQ(flow->resetBtn, button);
    EXPECT_FALSE(button->pressable());
    // The two waits add up to 10.1 seconds and so bracket the ten-second lock from both sides.
    runFor(9.9);
    EXPECT_FALSE(button->pressable());
    runFor(0.2);
    EXPECT_TRUE(button->pressable());
}

// A zone that holds the vehicle still makes it kinematic; RESET must hand it back to physics.
TEST_F(MissionTest, ResetReleasesAVehicleThatAZoneHeldStill) {
    play(0);
    // build gives the vehicle no Rigidbody, so the test above covers a reset without one and this
    // test adds it.
    auto* body = vehicle->addComponent<Rigidbody>();
    body->isKinematic = true;
    SceneObject* b = make("ResetButton");
    scene().goLive({b});
    flow->CarResetButton(b->addComponent<Button>());
    EXPECT_FALSE(body->isKinematic);
}

class Panels : public MissionTest {
  protected:
    void SetUp() override {
        MissionTest::SetUp();
        settings().setInt("Clevels", 6);
        build();
        // Made between build and goLive so that the watcher joins roots and goes live with gm
        // already set.
        watcher = make("ResultWatcher");
        watcher->addComponent<CheckForPanels>()->gm = flow;
        goLive();
        engine->analytics().clearRecord();
    }
    SceneObject* watcher = nullptr;
};

TEST_F(Panels, DeactivatingTheWatcherReopensTheWinPanelAndLogsSuccess) {
    // No win flag was raised here: with no fail recorded, the watcher takes the result to be a
    // success.
    watcher->setActive(false);
    EXPECT_TRUE(flow->GameWin->activeSelf());
    EXPECT_EQ(engine->analytics().sent(), std::vector<std::string>{"level_started_GamePlay_Success_6"});
}

TEST_F(Panels, AfterAFailTheWatcherReopensTheFailPanel) {
    Vok52GAME_MANAGER::isGameFail = true;
    frames(1);
    // The frame above opened the panel, so it is closed again to make the watcher responsible for
    // its return.
    flow->GameFail->setActive(false);
    watcher->setActive(false);
    EXPECT_TRUE(flow->GameFail->activeSelf());
    EXPECT_FALSE(flow->GameWin->activeSelf());
    EXPECT_EQ(engine->analytics().sent(), std::vector<std::string>{"level_started_GamePlay_Fail_6"});
}

TEST_F(Panels, DisablingTheComponentOrUnloadingTheSceneSendsNothing) {
    watcher->getComponent<CheckForPanels>()->setEnabled(false);
    EXPECT_TRUE(engine->analytics().sent().empty());
    watcher->getComponent<CheckForPanels>()->setEnabled(true);
    // The old analytics record is reached through the engine that goes away here, so the last
    // check searches the console text. The fixture's scene pointers must not be used after this.
    engine.reset();  // tears the scene down with the watcher still active
    engine = std::make_unique<Engine>(EngineOptions{});
    EXPECT_FALSE(consoleHas("GamePlay_Success"));
}

TEST_F(MissionTest, CollectUnusedRunsFiveSecondsInAndThenEveryFifteen) {
    play(0);
    auto collections = [&] {
        int n = 0;
        for (const ConsoleLine& l : console().lines()) n += l.text.find("collectUnused") != std::string::npos;
        return n;
    };
    // Checks fall at 4.9, 5.1 and 20.1 seconds, just before and after the first run at 5 and just
    // after the second at 20.
    runFor(4.9);
    EXPECT_EQ(collections(), 0);
    runFor(0.2);
    EXPECT_EQ(collections(), 1);
    runFor(15);
    EXPECT_EQ(collections(), 2);
}

}  // namespace nr::test
