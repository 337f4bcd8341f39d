/*
 * Checks the dialogue from its first frame to handing control to the player: starting the level's
 * cutscene, typing the line, skipping and closing. Most tests build the scene with playStory, open
 * the chat with OnPanelOn, which types the first character at once, and then step 10 ms frames to
 * see what the label shows. The static dailogs::i decides whether a skip is accepted and carries
 * over from scene to scene, so some tests set it first to stand for an earlier mission. The last
 * test covers textAnimation, a separate typewriter with a single text.
 */
#include "StoryScene.h"

#include "story/textAnimation.h"

#include <limits>

namespace nr::test {

class Dialogue : public StoryTest {};

TEST_F(Dialogue, FirstFrameStartsTheLevelsCutsceneAndHoldsTheClock) {
    playStory(3);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(cutscene(k)->activeSelf(), k == 3) << k;
    // The clock's own first frame ran before and set the flag; the dialogue's holds it.
    EXPECT_FALSE(TIMER::ispause);
    EXPECT_FALSE(nextButton->object()->activeSelf());
    EXPECT_EQ(dialogue->Levelno, 3);
    EXPECT_EQ(dialogue->index, 3);
    EXPECT_EQ(dailogs::instance, dialogue);
    // The clock still reads its full 120 after five seconds, so it really is held.
    advance(5);
    EXPECT_EQ(timer->PT, 120);
}

// The label as the typewriter leaves it at times after the start (TypingSpeed 0.05).
struct TypingCase {
    const char* line;
    // Seconds since the panel opened, and the whole label at that moment.
    std::vector<std::pair<double, const char*>> shown;
    // When the typing coroutine is over: one step of 0.05 s per 16-bit character, so 3 * 0.05 =
    // 0.15 for "abc".
    double ends;
};

TEST_F(Dialogue, TypesOneCharacterPerStepAndRevealsNextOnTheFrameAfterTheLast) {
    const TypingCase cases[] = {
        {"abc", {{0, "a"}, {0.04, "a"}, {0.05, "ab"}, {0.09, "ab"}, {0.10, "abc"}}, 0.15},
        // 16-bit characters: é is one, the emoji two (it shows whole at the first).
        {"é😀x", {{0, "é"}, {0.05, "é😀"}, {0.10, "é😀"}, {0.15, "é😀x"}}, 0.20},
        {"", {{0, ""}}, 0},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.line);
        loadFreshScene();
        buildStory(0);
        dialogue->sentences1[0] = c.line;
        goLive();
        const double t0 = engine->time().time();
        dialogue->OnPanelOn();
        EXPECT_TRUE(chatOpen());
        // Runs frames up to each listed time. The 1e-9 keeps a rounding error in the summed frame
        // times from adding a frame.
        for (auto [t, text] : c.shown) {
            while (engine->time().time() - t0 < t - 1e-9) frames(1, 0.01);
            EXPECT_EQ(label->text, text) << "at " << t;
        }
        // An empty line has no last character to wait for, so the Next button is not checked for
        // it.
        if (*c.line) {
            EXPECT_FALSE(nextButton->object()->activeSelf()) << "shown on the frame that completes the line";
            frames(1, 0.01);
            EXPECT_TRUE(nextButton->object()->activeSelf());
        }
        while (engine->time().time() - t0 < c.ends - 0.01 - 1e-9) frames(1, 0.01);
        // One frame before the end the coroutine must still be running, and after the next frame
        // it must be gone. For "abc" these are 0.14 and 0.15.
        EXPECT_EQ(dialogue->runningCoroutines(), c.ends > 0 ? 1 : 0) << "ended early, before " << c.ends;
        frames(1, 0.01);
        EXPECT_EQ(dialogue->runningCoroutines(), 0) << "still typing at " << c.ends;
    }
}

TEST_F(Dialogue, TextAlreadyInTheLabelStaysInFrontAndNextNeverShows) {
    playStory(0);
    label->text = ">";
    dialogue->OnPanelOn();
    advance(2);
    // The finished label is not equal to the line itself, and Next stays hidden although the
    // typing is done.
    EXPECT_EQ(label->text, ">Line 0");
    EXPECT_FALSE(nextButton->object()->activeSelf());
}

TEST_F(Dialogue, TypingStandsStillWhileTheGameIsPaused) {
    playStory(0);
    dialogue->OnPanelOn();
    engine->time().setTimeScale(0);
    advance(3);
    // The first character was typed when the panel opened, before time was stopped.
    EXPECT_EQ(label->text, "L");
    engine->time().setTimeScale(1);
    advance(1);
    EXPECT_EQ(label->text, "Line 0");
}

TEST_F(Dialogue, OffPanalHandsControlToThePlayer) {
    playStory(4);
    dialogue->OnPanelOn();
    advance(1);
    dialogue->offPanal();
    EXPECT_FALSE(dialogue->skipbtn->activeSelf());
    EXPECT_FALSE(dialogue->otherCamera->activeSelf());
    EXPECT_TRUE(dialogue->TimerBar->activeSelf());
    EXPECT_TRUE(dialogue->UI->activeSelf());
    EXPECT_TRUE(TIMER::ispause);
    EXPECT_FALSE(chatOpen());
    EXPECT_TRUE(console().contains("planecrash"));
    EXPECT_FALSE(cutscene(4)->activeSelf());
    // Exactly one set of level objects is on, and the next check shows it is level 4's.
    EXPECT_EQ(activeCount(level->levelobjects), 1);
    EXPECT_TRUE(level->levelobjects[4]->activeSelf());
    advance(3);
    // 120 less the three seconds since closing: the second spent in conversation took nothing off
    // the clock.
    EXPECT_EQ(timer->PT, 117);
}

// `i` counts conversation starts and accepted skips for the whole run, so only the second mission of a
// run accepts one skip.
TEST_F(Dialogue, SkipParityOverTwoMissionsOfOneRun) {
    playStory(2);
    dialogue->OnPanelOn();
    EXPECT_EQ(dailogs::i, 1);
    advance(1);
    // Refused with i at 1: neither the index nor the count moves.
    dialogue->skip();
    advance(1);
    EXPECT_EQ(dialogue->index, 2);
    EXPECT_EQ(label->text, "Line 2");
    EXPECT_EQ(dailogs::i, 1);

    loadFreshScene();
    // The new scene clears the instance but not i, so the second mission's conversation raises it
    // from 1 to 2.
    EXPECT_EQ(dailogs::instance, nullptr);
    playStory(2);
    dialogue->OnPanelOn();
    EXPECT_EQ(dailogs::i, 2);
    advance(1);
    // Accepted with i at 2, which moves to the next line and makes i 3, so the skip after it is
    // refused again.
    dialogue->skip();
    EXPECT_EQ(dialogue->index, 3);
    EXPECT_EQ(dailogs::i, 3);
    advance(1);
    EXPECT_EQ(label->text, "Line 3");
    dialogue->skip();
    advance(1);
    EXPECT_EQ(dialogue->index, 3);
    EXPECT_EQ(label->text, "Line 3");
    EXPECT_EQ(dailogs::i, 3);
}

TEST_F(Dialogue, AcceptedSkipOnTheLastLineClearsTheLabelAndTypesNothing) {
    // Opening the panel makes i 2, so the skip is accepted and leaves it at 3. Index 10 is the
    // last of the 11 lines and stays where it is.
    dailogs::i = 1;  // a mission earlier in the run
    playStory(10);
    dialogue->OnPanelOn();
    advance(1);
    dialogue->skip();
    advance(1);
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(dialogue->index, 10);
    EXPECT_EQ(dailogs::i, 3);
}

TEST_F(Dialogue, SkipDoesNotStopALineStillBeingTyped) {
    dailogs::i = 1;
    playStory(0);
    dialogue->OnPanelOn();
    advance(0.1);  // "Lin" of "Line 0"
    dialogue->skip();
    advance(1);
    // Both typewriters append to the cleared label, interleaved.
    EXPECT_EQ(label->text.size(), std::string("e 0Line 1").size());
    EXPECT_NE(label->text, "Line 1");
}

TEST_F(Dialogue, StoredLevelPastTheListsIsClampedWithOneWarningPerList) {
    // Each list has 11 entries, so level 14 falls back to index 10, while Levelno keeps the stored
    // 14.
    playStory(14);
    EXPECT_TRUE(cutscene(10)->activeSelf());
    EXPECT_EQ(dialogue->Levelno, 14);
    EXPECT_EQ(dialogue->index, 10);
    dialogue->OnPanelOn();
    advance(1);
    EXPECT_EQ(label->text, "Line 10");
    dialogue->offPanal();
    EXPECT_FALSE(cutscene(10)->activeSelf());
    EXPECT_TRUE(level->levelobjects[10]->activeSelf());
    int cutsceneWarnings = 0, lineWarnings = 0;
    for (const ConsoleLine& l : console().lines()) {
        if (l.level != LogLevel::Warning || l.text.find("dailogs") == std::string::npos) continue;
        // The cutscene list is used at the start and again on closing, yet must warn once.
        cutsceneWarnings += l.text.find("Cutscnes") != std::string::npos;
        lineWarnings += l.text.find("sentences1") != std::string::npos;
    }
    EXPECT_EQ(cutsceneWarnings, 1);
    EXPECT_EQ(lineWarnings, 1);
}

TEST_F(Dialogue, MissingReferencesAreReportedByNameAndSkipped) {
    buildStory(1);
    // Done before the scene goes live, because the first frame already uses the cutscene list and
    // the Next button.
    dialogue->Cutscnes.resize(1);  // level 1 has no cutscene
    dialogue->chatting = nullptr;
    dialogue->UI = nullptr;
    dialogue->next = nullptr;
    goLive();
    dialogue->OnPanelOn();
    advance(1);
    dialogue->offPanal();
    advance(1);
    EXPECT_EQ(label->text, "Line 1");
    EXPECT_TRUE(TIMER::ispause);
    EXPECT_TRUE(level->levelobjects[1]->activeSelf());
    for (const char* part :
         {"Cutscnes", "'Dialogue'", "chatting is not set", "UI is not set", "next is not set"})
        EXPECT_TRUE(consoleHas(part)) << part;
}

TEST_F(Dialogue, TextAnimationTypesItsOneText) {
    playStory(0);
    auto* anim = scene().createObject("Banner")->addComponent<textAnimation>();
    anim->dailog = scene().createObject("BannerText")->addComponent<Text>();
    anim->sentences = "Night";
    anim->TypingSpeed = 0.1f;
    ASSERT_TRUE(anim->startCoroutine("Chating"));
    EXPECT_EQ(anim->dailog->text, "N");
    // Characters come at 0, 0.1 and 0.2 s, so three are shown at 0.25 s.
    advance(0.25);
    EXPECT_EQ(anim->dailog->text, "Nig");
    advance(1);
    EXPECT_EQ(anim->dailog->text, "Night");

    // A pace too slow for the clock types the first character and then waits, never the rest at once.
    for (float pace : {1e30f, std::numeric_limits<float>::infinity()}) {
        // The typewriter appends, so the text of the previous run has to go first.
        anim->dailog->text.clear();
        anim->TypingSpeed = pace;
        ASSERT_TRUE(anim->startCoroutine("Chating"));
        advance(1);
        EXPECT_EQ(anim->dailog->text, "N") << pace;
        // The coroutine is still waiting for its next step and would otherwise run on beside the
        // one the next pace starts.
        anim->stopCoroutine("Chating");
    }
}

}  // namespace nr::test
