/*
 * Checks the level screen: which levels can be played, which carry a won mark, what a pick stores
 * and how the player leaves. Each test writes its progress to the settings store, calls build() to
 * switch on a screen made in code, and reads back the buttons, lock images, console and active
 * scene. The screen works out its cards when it is switched on, so a test that changes progress
 * later must switch the root off and on again.
 */
#include "../platform/CaseName.h"
#include "../platform/EngineFixture.h"
#include "../platform/TempDir.h"

#include "frontend/PanelOpener.h"
#include "frontend/Vok52_Levelselect.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace nr::test {
namespace {

// The level screen built in code inside a small start scene; the build list knows the mission and the
// main menu but, like the game's, has no free-roam scene.
class LevelScreen : public QuietEngineTest {
  protected:
    void SetUp() override {
        const std::string marker = R"({"objects": [{"name": "Marker"}]})";
        content_.scenes({{"Start", "start.json", marker},
                         {"VokNightCity", "city.json", marker},
                         {"Vok52newmain", "menu.json", marker}});

        QuietEngineTest::SetUp();
        // Shared fields are static and would otherwise carry their values over from an earlier
        // test.
        Registry::get().resetSharedFields();
        ASSERT_TRUE(engine->scenes().loadBuildList(content_.path()));
        ASSERT_TRUE(engine->scenes().loadSceneNow("Start"));
    }

    /// Builds and switches on the screen with `levelCount` level buttons and `imageCount` lock images.
    void build(int levelCount = 10, int imageCount = 10) {
        // The two counts are separate so that a test can build a screen whose button list is
        // shorter than its lock images.
        root = scene().createDetached("Screen");
        screen = root->addComponent<Vok52_Levelselect>();
        for (int i = 0; i < levelCount; ++i) {
            SceneObject* level = scene().createDetached("Level " + std::to_string(i), root);
            level->addComponent<Button>();
            screen->levels.push_back(level);
        }
        for (int i = 0; i < imageCount; ++i)
            screen->images.push_back(scene().createDetached("Lock " + std::to_string(i), root));
        screen->exitPanal = scene().createDetached("Exit Panel", root);
        SceneObject* bar = scene().createDetached("Bar", root);
        screen->load = bar->addComponent<Slider>();
        screen->load->maxValue = 20;
        // No frame is run here, unlike in the garage tests: the cards are ready as soon as the
        // screen goes live, and what belongs to the first frame is left for the test to trigger.
        scene().goLive({root});
    }

    std::vector<int> playable() const {
        // Entries whose object has no Button are passed over, so the list can be read after a
        // button was destroyed.
        std::vector<int> out;
        for (size_t i = 0; i < screen->levels.size(); ++i)
            if (auto* b = screen->levels[i]->getComponent<Button>(); b && b->pressable())
                out.push_back(int(i));
        return out;
    }
    std::vector<int> locked() const {
        // Each image entry must be set when this is called. The test that clears one reads only
        // playable() afterwards.
        std::vector<int> out;
        for (size_t i = 0; i < screen->images.size(); ++i)
            if (screen->images[i]->activeSelf()) out.push_back(int(i));
        return out;
    }
    static std::vector<int> range(int from, int to) {
        // The end is not included: range(0, 4) gives 0 to 3. Equal ends give an empty list, which
        // is what a fully unlocked screen expects of its locks.
        std::vector<int> out;
        for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    }
    size_t errorsContaining(const std::string& part) const {
        return size_t(
            std::count_if(console().lines().begin(), console().lines().end(), [&](const ConsoleLine& l) {
                // Only error lines count, and the number is returned rather than a yes or no, so
                // that the tests can demand exactly one report per gap.
                return l.level == LogLevel::Error && l.text.find(part) != std::string::npos;
            }));
    }
    SettingsStore& settings() { return engine->settings(); }

    ContentDir content_{"nr-levels"};
    SceneObject* root = nullptr;
    Vok52_Levelselect* screen = nullptr;
};

struct UnlockCase {
    std::optional<int> stored;  // "levels"; nullopt: never written
    int open;                   // levels 0..open-1 playable, the rest locked
};

class LevelUnlock : public LevelScreen, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(LevelUnlock, LevelsUpToTheStoredOneArePlayableAndTheRestLocked) {
    if (GetParam().stored) settings().setInt("levels", *GetParam().stored);
    build();
    EXPECT_EQ(playable(), range(0, GetParam().open));
    EXPECT_EQ(locked(), range(GetParam().open, 10));
}

// The stored number is the highest open level, so the count of open ones is one more, kept within
// 0 to 10: 3 opens four, 14 opens all ten and -1 opens none. A value never written behaves like 0.
INSTANTIATE_TEST_SUITE_P(Table, LevelUnlock,
                         ::testing::Values(UnlockCase{std::nullopt, 1}, UnlockCase{0, 1}, UnlockCase{3, 4},
                                           UnlockCase{9, 10}, UnlockCase{14, 10}, UnlockCase{-1, 0}),
                         [](const auto& info) {
                             const auto& s = info.param.stored;
                             return s ? "Stored" + caseNumber(*s) : std::string("NeverWritten");
                         });

struct WonCase {
    const char* name;
    int levels;              // "levels"
    // Bit i stands for level i: 7 covers levels 0 to 2, and 512 is bit 9, the last level.
    int wonBits;             // "levelsWon"
    std::vector<int> marks;  // levels shown won
};

class LevelWonMarks : public LevelScreen, public ::testing::WithParamInterface<WonCase> {};

TEST_P(LevelWonMarks, EveryLevelWonCarriesItsMark) {
    settings().setInt("levels", GetParam().levels);
    settings().setInt("levelsWon", GetParam().wonBits);
    build();
    for (int i = 0; i < 10; ++i) {
        SceneObject* mark = scene().createDetached("Won " + std::to_string(i), root);
        // Half of the marks start on and half off, so the screen has to both set and clear them to
        // match the table.
        mark->setActive(i % 2 == 0);  // whatever the scene was saved showing
        screen->completed.push_back(mark);
    }
    // The marks were added after the screen first came up, so it must be switched on again to take
    // them into account.
    root->setActive(false);
    root->setActive(true);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i)
        if (screen->completed[size_t(i)]->activeSelf()) shown.push_back(i);
    EXPECT_EQ(shown, GetParam().marks);
}

// Below the highest unlocked level every level was won (that is how the next one unlocked, also in a
// store from before the wins were kept); the last level unlocks nothing, so only its bit tells.
INSTANTIATE_TEST_SUITE_P(Table, LevelWonMarks,
                         ::testing::Values(WonCase{"FreshInstall", 0, 0, {}},
                                           WonCase{"ThreeWon", 3, 0, {0, 1, 2}},
                                           WonCase{"ThreeWonAndKept", 3, 7, {0, 1, 2}},
                                           WonCase{"LastUnlockedNotWon", 9, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                           WonCase{"AllWon", 9, 512, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           WonCase{"ReplayedBelow", 1, 1, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelScreen, SwitchingTheScreenOnAgainRecomputesFromFullyLocked) {
    settings().setInt("levels", 3);
    build();
    // From 3 to 4 opens one more level: playable() stays at levels 0 to 3 until the screen is
    // switched on again and then gives 0 to 4.
    settings().setInt("levels", 4);
    EXPECT_EQ(playable(), range(0, 4));  // nothing happens until the screen comes back
    // Whatever else touched a card meanwhile does not carry over.
    screen->levels[8]->getComponent<Button>()->interactable = true;
    screen->images[8]->setActive(false);
    root->setActive(false);
    root->setActive(true);
    EXPECT_EQ(playable(), range(0, 5));
    EXPECT_EQ(locked(), range(5, 10));
}

TEST_F(LevelScreen, APickIsStoredAndReportedButLoadsNothing) {
    build();
    screen->Selected_level(2);
    EXPECT_EQ(settings().getInt("Clevels"), 2);
    EXPECT_EQ(engine->analytics().sent(), std::vector<std::string>{"level_started_Level_2"});
    EXPECT_TRUE(console().contains("Analytics: logLevelStarted:Level:2"));
    // Two frames are enough for a requested scene to become active in the tests of the ways out,
    // so still being in Start shows that none was requested.
    frames(2);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Start");
}

struct LeaveCase {
    const char* op;
    const char* scene;
    double delay;
};

class LevelLeave : public LevelScreen, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LevelLeave, EachWayOutLoadsItsSceneAfterItsDelay) {
    const LeaveCase& c = GetParam();
    // The level picked earlier must survive the way out, so a value other than the default is
    // stored and read back at the end.
    settings().setInt("Clevels", 6);
    build();
    frames(1);
    // The operation is called by its name; the assertion stops the test if the screen has none of
    // that name.
    ASSERT_TRUE(screen->callOperation(c.op));
    runFor(c.delay);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Start");
    // Even with a delay of 0 the scene does not change inside the call: Start is still active
    // right after it, and the new scene follows within two frames.
    frames(2);
    EXPECT_EQ(engine->scenes().activeSceneName(), c.scene);
    EXPECT_EQ(settings().getInt("Clevels"), 6);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelLeave,
                         ::testing::Values(LeaveCase{"go", "VokNightCity", 0},
                                           LeaveCase{"ModeBack", "Vok52newmain", 0}),
                         [](const auto& info) { return std::string(info.param.op); });

TEST_F(LevelScreen, FreePlayAsksForItsSceneFiveSecondsAfterEachPress) {
    const std::string missing = "no scene \"VokNightCity free  mode\" in the build list";
    build();
    frames(1);
    // The presses come at 0 s and 1 s and each waits its own five seconds: no report at 4.95 s,
    // one at 5.05 s and a second by 6.05 s.
    screen->freemode();
    runFor(1);
    screen->freemode();  // no guard: a second, identical request
    runFor(3.95);
    EXPECT_EQ(errorsContaining(missing), 0u);
    runFor(0.1);
    EXPECT_EQ(errorsContaining(missing), 1u);
    runFor(1);
    EXPECT_EQ(errorsContaining(missing), 2u);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Start");
    EXPECT_EQ(settings().getInt("Clevels"), 0);
}

TEST_F(LevelScreen, TheBarGainsOneEveryHalfSecondAndStopsOnceAboveTen) {
    build();
    // The routine waits half a second before each addition, hence 0 at 0.45 s and 1 at 0.55 s.
    // After reaching 11 it is still running, because it waits once more before it finds the value
    // above 10 and ends.
    ASSERT_TRUE(screen->startCoroutine("goPlus"));
    runFor(0.45);
    EXPECT_FLOAT_EQ(screen->load->value(), 0);
    runFor(0.1);
    EXPECT_FLOAT_EQ(screen->load->value(), 1);
    runFor(5);  // 5.55 s: ten is still "at most 10", so it gets one more
    EXPECT_FLOAT_EQ(screen->load->value(), 11);
    EXPECT_EQ(screen->runningCoroutines(), 1);
    runFor(0.5);
    EXPECT_FLOAT_EQ(screen->load->value(), 11);
    EXPECT_EQ(screen->runningCoroutines(), 0);

    // A bar whose range ends at or below 10 never reads above it: the routine runs until the scene goes.
    screen->load->maxValue = 4;
    screen->load->setValue(0);
    ASSERT_TRUE(screen->startCoroutine("goPlus"));
    // Twelve half-second steps have come due by now, but the bar holds the value at its maximum of
    // 4, so the end condition is never met and the routine is still counted as running.
    runFor(6);
    EXPECT_FLOAT_EQ(screen->load->value(), 4);
    EXPECT_EQ(screen->runningCoroutines(), 1);
}

TEST_F(LevelScreen, KeepsTheScreenAwakeFromItsFirstFrameAndAnswersTheQuitQuestion) {
    build();
    // Going live alone must not set this; it is the first frame that does.
    EXPECT_FALSE(engine->application().keepScreenAwake());
    frames(1);
    EXPECT_TRUE(engine->application().keepScreenAwake());

    // Refusing closes the question and nothing else: the screen stays on and no quit is requested.
    screen->no();
    EXPECT_FALSE(screen->exitPanal->activeSelf());
    EXPECT_TRUE(root->activeSelf());
    EXPECT_FALSE(engine->application().quitRequested());
    screen->yes();
    EXPECT_TRUE(engine->application().quitRequested());
}

TEST_F(LevelScreen, GapsInTheSceneAreReportedOnceEachAndTheRestStillRefreshes) {
    settings().setInt("levels", 9);
    // Progress opens all ten levels but there are only seven buttons, so indices 7 to 9 are gaps.
    // The ten lock images must still be switched off, including those whose button is missing.
    build(7, 10);
    EXPECT_EQ(errorsContaining("Vok52_Levelselect on 'Screen': levels[7] is past the list (7 elements)"), 1u);
    EXPECT_EQ(errorsContaining("levels[9] is past the list"), 1u);
    EXPECT_EQ(locked(), std::vector<int>{});

    // Counting starts afresh, because the refresh below reports the gap at levels[7] a second
    // time.
    console().clearRecord();
    screen->images[2] = nullptr;
    Component::destroy(screen->levels[1]->getComponent<Button>());
    screen->exitPanal = nullptr;
    screen->load = nullptr;
    // Gives the destroyed Button a frame to go before the screen is switched on again and looks
    // for it.
    frames(1);
    root->setActive(false);
    root->setActive(true);
    EXPECT_EQ(errorsContaining("images[2] is not set"), 1u);
    EXPECT_EQ(errorsContaining("levels[1] ('Screen/Level 1') has no Button"), 1u);
    EXPECT_EQ(errorsContaining("levels[7] is past the list"), 1u);
    // Level 1 has lost its Button and drops out, while the levels after it are still refreshed.
    EXPECT_EQ(playable(), (std::vector<int>{0, 2, 3, 4, 5, 6}));

    screen->no();
    EXPECT_EQ(errorsContaining("exitPanal is not set"), 1u);
    ASSERT_TRUE(screen->startCoroutine("goPlus"));
    // Long enough for two steps of the bar. One report and no running routine show that it gives
    // up at the first missing bar instead of reporting at each step.
    runFor(1.2);
    EXPECT_EQ(errorsContaining("load is not set"), 1u);
    EXPECT_EQ(screen->runningCoroutines(), 0);
}

TEST_F(LevelScreen, PanelOpenerOpensAndClosesItsPanel) {
    build();
    PanelOpener* opener = root->addComponent<PanelOpener>();
    opener->panel = screen->exitPanal;
    // The panel starts on, so it is switched off first; otherwise the check after Open() would
    // prove nothing.
    screen->exitPanal->setActive(false);
    opener->Open();
    EXPECT_TRUE(screen->exitPanal->activeSelf());
    opener->Close();
    EXPECT_FALSE(screen->exitPanal->activeSelf());
    opener->panel = nullptr;
    // Without a panel the call is reported as an error, naming the object and the field, and the
    // test runs on.
    opener->Open();
    EXPECT_EQ(errorsContaining("PanelOpener on 'Screen': panel is not set"), 1u);
}

}  // namespace
}  // namespace nr::test
