#include "EngineFixture.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace nr::test {
namespace {

struct Timed : Behaviour {
    std::vector<double> fired;  // game time of each call
    std::vector<std::string> steps;
    int ticks = 0;
    int fixedSteps = 0;
    void fixedUpdate() override { ++fixedSteps; }
    void Fire() { fired.push_back(gameTime().time()); }
    void Tick() { ++ticks; }
    void A() { steps.push_back("A"); }
    void B() { steps.push_back("B"); }
    void C() { steps.push_back("C"); }
    // Schedules A from inside a firing call, for the next-frame rule.
    void Chain() {
        steps.push_back("Chain");
        invoke("A", 0);
    }
    void HideSelf() {
        object()->setActive(false);
        invoke("Fire", 1.0f);
    }
    Routine Steps() {
        steps.push_back("begin");
        co_await wait(1.0);
        steps.push_back("after 1 s");
        co_await wait(0);
        steps.push_back("next frame");
        co_await waitRealtime(0.5);
        steps.push_back("after 0.5 s real");
    }
    Routine HoldUntilSet(std::shared_ptr<int> flag) {
        auto isSet = [flag] { return *flag != 0; };
        co_await waitUntil(isSet);
        steps.push_back("flag set");
    }
    Routine Loop() {
        for (;;) {
            co_await wait(1.0);
            ++ticks;
        }
    }
};

}  // namespace
}  // namespace nr::test

using nr::test::Timed;
NR_REGISTER(Timed, c) {
    c.op("Fire", &Timed::Fire);
    c.op("Tick", &Timed::Tick);
    c.op("A", &Timed::A);
    c.op("B", &Timed::B);
    c.op("C", &Timed::C);
    c.op("Chain", &Timed::Chain);
    c.op("HideSelf", &Timed::HideSelf);
    c.op("Steps", &Timed::Steps);
    c.op("Loop", &Timed::Loop);
}

namespace nr::test {

class TimeTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        obj = scene().createObject("Timer");
        t = obj->addComponent<Timed>();
        frames(1);
    }
    SceneObject* obj = nullptr;
    Timed* t = nullptr;
};

// A delayed call fires on the first frame at or after its due time, counted in game time, whatever the
// time scale.
TEST_F(TimeTest, DelayedCallFollowsTimeScale) {
    struct Case {
        float scale;
        double realSeconds;
        size_t expectCalls;
    };
    for (Case c : {Case{1.0f, 0.98, 0}, Case{1.0f, 1.02, 1}, Case{0.5f, 1.98, 0}, Case{0.5f, 2.02, 1},
                   Case{0.0f, 30.0, 0}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " after " << c.realSeconds << " s");
        t->fired.clear();
        t->cancelInvoke();
        engine->time().setTimeScale(c.scale);
        t->invoke("Fire", 1.0f);
        EXPECT_TRUE(t->isInvoking("Fire"));
        runFor(c.realSeconds);
        EXPECT_EQ(t->fired.size(), c.expectCalls);
        EXPECT_EQ(t->isInvoking("Fire"), c.expectCalls == 0);
    }
}

TEST_F(TimeTest, RepeatingCallKeepsItsPeriodAndCancelStopsIt) {
    t->invokeRepeating("Tick", 0.5f, 0.25f);
    runFor(1.51);  // 0.5, 0.75, 1.0, 1.25, 1.5
    EXPECT_EQ(t->ticks, 5);
    t->cancelInvoke("Tick");
    EXPECT_FALSE(t->isInvoking("Tick"));
    runFor(1.0);
    EXPECT_EQ(t->ticks, 5);
}

// Calls due at the same game time fire in the order they were scheduled, and a call scheduled while calls
// are firing waits for the next frame, even with no delay: otherwise a repeating call with period 0 would
// refill the queue for ever and hang the frame.
TEST_F(TimeTest, CallsDueTogetherFireInScheduleOrderAndNewOnesWaitAFrame) {
    t->invoke("C", 0.5f);
    t->invoke("A", 0.5f);
    t->invoke("Chain", 0.5f);
    t->invoke("B", 0.5f);
    runFor(0.51);
    frames(1);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"C", "A", "Chain", "B", "A"}));

    t->steps.clear();
    frames(1);
    t->invoke("Chain", 0);
    frames(1);
    EXPECT_EQ(t->steps, std::vector<std::string>{"Chain"});
    frames(1);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"Chain", "A"}));

    t->invokeRepeating("Tick", 0, 0);
    frames(3);
    EXPECT_EQ(t->ticks, 3);
}

// One long frame (a large time scale) fires a repeating call once, not once per missed period, and the
// repeats after it stay on its period.
TEST_F(TimeTest, MissedRepeatsCollapseIntoOneCall) {
    t->invokeRepeating("Tick", 1.0f, 1.0f);
    engine->time().setTimeScale(1000);
    frames(1);  // 1/60 s at 1000x: about 16 periods in one frame
    EXPECT_EQ(t->ticks, 1);
    engine->time().setTimeScale(1);
    runFor(0.7);  // game time 17.37: the next repeat at 17
    EXPECT_EQ(t->ticks, 2);
    runFor(1.0);
    EXPECT_EQ(t->ticks, 3);
}

// Time scales and frame times past what the integer clock can hold are bounded where they enter.
TEST_F(TimeTest, HugeTimeScalesAndFrameTimesAreBounded) {
    Time& time = engine->time();
    time.setTimeScale(1e30f);
    EXPECT_EQ(time.timeScale(), Time::kMaxTimeScale);
    time.setTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(time.timeScale(), 0);
    time.setTimeScale(1);
    const double before = time.unscaledTime();
    time.beginFrame(1e300);
    EXPECT_NEAR(time.unscaledTime() - before, Time::kMaxFrameSeconds, 1e-6);
    time.beginFrame(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(time.unscaledTime() - before, Time::kMaxFrameSeconds, 1e-6);
}

// A delay too long for the microsecond clock (or endless) must not wrap round and fire at once.
TEST_F(TimeTest, DelayPastTheClocksRangeNeverComesDue) {
    for (float delay : {1e13f, 1e30f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(testing::Message() << "delay " << delay);
        t->fired.clear();
        t->cancelInvoke();
        t->invoke("Fire", delay);
        runFor(0.5);
        EXPECT_TRUE(t->fired.empty());
        EXPECT_TRUE(t->isInvoking("Fire"));
    }
}

TEST_F(TimeTest, UnknownOperationDoesNothingButOneDebugLine) {
    size_t before = console().lines().size();
    t->invoke("NoSuchThing", 0.1f);
    EXPECT_FALSE(t->startCoroutine("NoSuchThing"));
    runFor(0.5);
    ASSERT_GE(console().lines().size(), before + 2);
    EXPECT_EQ(console().lines()[before].level, LogLevel::Debug);
}

TEST_F(TimeTest, RoutineWaitsInGameTimeAndWaitZeroResumesNextFrame) {
    struct Case {
        float scale;
        double realToFirstStep;
    };
    for (Case c : {Case{1.0f, 1.0}, Case{0.5f, 2.0}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        t->steps.clear();
        engine->time().setTimeScale(c.scale);
        ASSERT_TRUE(t->startCoroutine("Steps"));
        EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"}));  // synchronous up to the first wait
        runFor(c.realToFirstStep - 0.05);
        EXPECT_EQ(t->steps.size(), 1u);
        runFor(0.1);
        ASSERT_GE(t->steps.size(), 2u);
        EXPECT_EQ(t->steps[1], "after 1 s");
        size_t n = t->steps.size();
        if (n == 2) frames(1);
        EXPECT_EQ(t->steps.size(), 3u) << "wait 0 resumes on the next frame";
        runFor(0.45);
        EXPECT_EQ(t->steps.size(), 3u);
        runFor(0.1);
        EXPECT_EQ(t->steps.size(), 4u);
    }
}

TEST_F(TimeTest, PausedGameHoldsGameWaitsButNotRealtimeWaits) {
    engine->time().setTimeScale(0);
    t->startCoroutine("Steps");
    runFor(10);
    EXPECT_EQ(t->steps.size(), 1u);
    double frozen = engine->time().time();
    runFor(1);
    EXPECT_EQ(engine->time().time(), frozen);
    engine->time().setTimeScale(1);
    runFor(1.1);
    EXPECT_EQ(t->steps.size(), 3u);
    engine->time().setTimeScale(0);
    runFor(0.6);  // the real-time wait runs on while paused
    EXPECT_EQ(t->steps.size(), 4u);
}

// Deactivating the object ends its routines, while a delayed call of the same behaviour survives it:
// the mission's zones hide themselves and still expect their next step.
TEST_F(TimeTest, DeactivationStopsRoutinesButNotDelayedCalls) {
    t->startCoroutine("Loop");
    runFor(2.05);
    EXPECT_EQ(t->ticks, 2);
    t->HideSelf();  // hides the object and schedules Fire after 1 s
    EXPECT_EQ(t->runningCoroutines(), 0);
    runFor(1.1);
    EXPECT_EQ(t->ticks, 2);
    EXPECT_EQ(t->fired.size(), 1u);
    obj->setActive(true);
    runFor(2.05);
    EXPECT_EQ(t->ticks, 2) << "a stopped routine does not come back with its object";
}

// A routine ended while it waits on a condition lets go of what the condition holds exactly once.
TEST_F(TimeTest, ConditionWaitsResumeWhenTrueAndReleaseTheirConditionWhenEnded) {
    auto flag = std::make_shared<int>(0);
    t->startCoroutine("HoldUntilSet", t->HoldUntilSet(flag));
    frames(3);
    EXPECT_TRUE(t->steps.empty());
    *flag = 1;
    frames(2);
    ASSERT_EQ(t->steps.size(), 1u);
    EXPECT_EQ(flag.use_count(), 1);

    t->startCoroutine("HoldUntilSet", t->HoldUntilSet(std::make_shared<int>(0)));
    auto held = std::make_shared<int>(0);
    t->startCoroutine("HoldUntilSet", t->HoldUntilSet(held));
    frames(1);
    EXPECT_EQ(held.use_count(), 4);  // here, the argument, the condition and its copy in the wait
    obj->setActive(false);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(TimeTest, StopByNameAndDestroyEndRoutinesAndCalls) {
    t->startCoroutine("Loop");
    t->stopCoroutine("Loop");
    runFor(1.5);
    EXPECT_EQ(t->ticks, 0);
    t->startCoroutine("Loop");
    t->invoke("Fire", 0.5f);
    Component::destroy(t);
    frames(1);
    EXPECT_EQ(engine->scheduler().liveRoutineCount(), 0u);
    runFor(2);  // past the call and the routine's wait; the component is freed meanwhile
    EXPECT_EQ(engine->scheduler().pendingCallCount(), 0u);
    EXPECT_EQ(engine->scheduler().liveRoutineCount(), 0u);
}

TEST_F(TimeTest, FixedStepsFollowScaledTimeAndAreBounded) {
    struct Case {
        float scale;
        double seconds;
        int steps;
    };
    for (Case c : {Case{1.0f, 1.0, 50}, Case{0.5f, 1.0, 25}, Case{0.0f, 1.0, 0}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        engine->time().setTimeScale(c.scale);
        t->fixedSteps = 0;
        runFor(c.seconds);
        EXPECT_NEAR(t->fixedSteps, c.steps, 1);
    }
    engine->time().setTimeScale(1);
    t->fixedSteps = 0;
    engine->frame(5.0);  // a long hitch: the world slows down rather than spiralling
    EXPECT_EQ(t->fixedSteps, Time::kMaxFixedStepsPerFrame);
    EXPECT_EQ(engine->time().fixedUs(),
              engine->time().gameUs() - engine->time().gameUs() % Time::kFixedStepUs);
}

}  // namespace nr::test
