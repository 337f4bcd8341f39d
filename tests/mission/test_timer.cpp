/*
 * Checks the mission clock: its text, its countdown, and the time-up panel that ends a level. Each
 * fixture test gives the played level an allowance in seconds, puts the scene live and steps
 * frames, reading the remaining whole seconds from PT. The static flag ispause gates the
 * countdown, and it runs while the flag is true.
 */
#include "MissionScene.h"

#include "platform/services/Application.h"

namespace nr::test {

TEST(ClockText, MinutesAndTwoDigitSeconds) {
    // 125 seconds are 2 full minutes and 5 left over, padded to "05"; minutes are not padded.
    const std::pair<float, const char*> cases[] = {
        {125, "2:05"}, {90, "1:30"}, {60, "1:00"}, {59, "0:59"}, {0, "0:00"}, {600, "10:00"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(TIMER::clockText(seconds), text) << seconds;
}

class Clock : public MissionTest {
  protected:
    void start(int allowance, int clevels = 4) {
        settings().setInt("Clevels", clevels);
        build();
        // Set between build and goLive, so the clock starts from this allowance and not from the
        // one built in.
        timer->play_time[size_t(clevels)] = allowance;
        goLive();
    }
};

TEST_F(Clock, ShowsTheLevelsAllowanceAndCountsDownOnceASecond) {
    start(90);
    EXPECT_EQ(clock->text, "1:30");
    EXPECT_TRUE(TIMER::ispause);
    EXPECT_TRUE(engine->application().keepScreenAwake());
    runFor(1.05);  // the label shows the new second on the frame after the decrease
    EXPECT_EQ(clock->text, "1:29");
    runFor(30.0);
    EXPECT_EQ(clock->text, "0:59");
}

TEST_F(Clock, HeldClockKeepsItsTimeAndTimeScaleZeroStopsIt) {
    start(90);
    runFor(10.5);
    // False holds the clock, so the 80 left after ten decreases survives the next 20 seconds.
    TIMER::ispause = false;
    runFor(20);
    EXPECT_EQ(timer->PT, 80);
    TIMER::ispause = true;
    engine->time().setTimeScale(0);
    runFor(20);
    EXPECT_EQ(timer->PT, 80);
    engine->time().setTimeScale(1);
    runFor(3);
    EXPECT_EQ(timer->PT, 77);
}

TEST_F(Clock, TimeUpOpensThePanelOnceAndStopsTheCountdown) {
    start(3);
    // The third decrease falls at 3 seconds, between this check and the one 0.2 seconds later.
    runFor(2.9);
    EXPECT_FALSE(timer->FAILPANANL->activeSelf());
    runFor(0.2);
    EXPECT_TRUE(timer->FAILPANANL->activeSelf());
    EXPECT_EQ(clock->text, "0:00");
    EXPECT_FALSE(TIMER::ispause);
    EXPECT_TRUE(Vok52GAME_MANAGER::isGameOver);
    EXPECT_EQ(timer->runningCoroutines(), 0);

    // Closing the panel does not bring it back; resuming does not count below zero.
    timer->FAILPANANL->setActive(false);
    Vok52GAME_MANAGER::isGameOver = false;
    runFor(2);
    EXPECT_FALSE(timer->FAILPANANL->activeSelf());
    EXPECT_EQ(timer->PT, 0);
}

TEST_F(Clock, ZeroAllowanceTimesOutOnTheFirstRunningFrame) {
    start(0);
    EXPECT_TRUE(timer->FAILPANANL->activeSelf());
}

TEST_F(Clock, WinStopsTheClockSoTimeUpNeverFollows) {
    start(5);
    // The game-over flag is set by hand before the win is requested; ten seconds then pass, twice
    // the allowance, without a decrease.
    Vok52GAME_MANAGER::isGameOver = true;
    flow->GameComplete();
    runFor(10);
    EXPECT_EQ(timer->PT, 5);
    EXPECT_FALSE(timer->FAILPANANL->activeSelf());
}

}  // namespace nr::test
