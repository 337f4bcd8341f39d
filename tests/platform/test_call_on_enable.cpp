// A scene component that starts something (a timeline) each time its object is switched on.
#include "EngineFixture.h"

#include "platform/kits/CallOnEnable.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr::test {

/// What the starter calls: counts its calls and whether its own first frame came before the first.
class CallProbe : public Component {
  public:
    int calls = 0;
    int waves = 0;
    bool started = false;
    bool startedBeforeCall = false;
    void start() override { started = true; }
    void Ping() {
        // The post-increment makes this true for the first call alone, so later calls cannot
        // overwrite what was recorded.
        if (calls++ == 0) startedBeforeCall = started;
    }
    // One count comes at once and one after the wait, so a test can tell a routine that was
    // started from one that was also resumed.
    Routine Wave() {
        ++waves;
        co_await wait(1);
        ++waves;
    }
};

}  // namespace nr::test

using nr::test::CallProbe;

NR_REGISTER(CallProbe, c) {
    c.op("Ping", &CallProbe::Ping);
    c.op("Wave", &CallProbe::Wave);
}

namespace nr::test {

class CallOnEnableTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        SceneObject* t = scene().createObject("Timeline");
        probe = t->addComponent<CallProbe>();
    }
    /// An inactive starter aimed at the probe.
    CallOnEnable* starter(const std::string& op, float delay = 0) {
        // The object is built detached and inactive, and goes live after its fields are set, so
        // switching it on later is the first time the component can act.
        SceneObject* o = scene().createDetached("Starter");
        o->setActive(false);
        auto* s = o->addComponent<CallOnEnable>();
        s->target = probe->object();
        s->component = "CallProbe";
        s->operation = op;
        s->delay = delay;
        scene().goLive({o});
        return s;
    }

    CallProbe* probe = nullptr;
};

TEST_F(CallOnEnableTest, CallsAtOnceEveryTimeItsObjectIsSwitchedOn) {
    CallOnEnable* s = starter("Ping");
    frames(1);
    EXPECT_EQ(probe->calls, 0);
    s->object()->setActive(true);
    // No frame runs between the switch and this check: with no delay and a target that has already
    // started, the call is made inside setActive.
    EXPECT_EQ(probe->calls, 1);
    s->object()->setActive(false);
    s->object()->setActive(true);
    EXPECT_EQ(probe->calls, 2);
}

TEST_F(CallOnEnableTest, ADelayedCallIsDroppedWhenSwitchedOffBeforeItsTime) {
    CallOnEnable* s = starter("Ping", 1);
    s->object()->setActive(true);
    runFor(0.9);
    EXPECT_EQ(probe->calls, 0);
    runFor(0.2);
    EXPECT_EQ(probe->calls, 1);

    // Starts a new 1 s delay and drops it after 0.5 s. The following second passes the moment it
    // would have ended, so a call left pending would raise the count to 2.
    s->object()->setActive(false);
    s->object()->setActive(true);
    runFor(0.5);
    s->object()->setActive(false);
    runFor(1);
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(CallOnEnableTest, ATargetSwitchedOnWithItGetsItsFirstFrameFirst) {
    SceneObject* cutscene = scene().createDetached("Cutscene");
    cutscene->setActive(false);
    auto* s = cutscene->addComponent<CallOnEnable>();  // listed before the target, on the same object
    // The target is left unset, so the component has to be looked for on the starter's own object.
    s->component = "CallProbe";
    s->operation = "Ping";
    auto* own = cutscene->addComponent<CallProbe>();
    scene().goLive({cutscene});
    cutscene->setActive(true);
    // The probe became active together with the starter and has not had start() yet, so the call
    // is put off until a frame has run it.
    EXPECT_EQ(own->calls, 0);
    frames(1);
    EXPECT_EQ(own->calls, 1);
    EXPECT_TRUE(own->startedBeforeCall);
}

TEST_F(CallOnEnableTest, StartsRoutineOperations) {
    CallOnEnable* s = starter("Wave");
    s->object()->setActive(true);
    EXPECT_EQ(probe->waves, 1);
    runFor(1.1);
    EXPECT_EQ(probe->waves, 2);
}

TEST_F(CallOnEnableTest, UnknownClassOrOperationIsNamedAndNothingIsCalled) {
    // The faulty names are put in before either object is switched on; loading them is not
    // refused, and the report comes once the call is attempted.
    CallOnEnable* badClass = starter("Ping");
    badClass->component = "NoSuchTimeline";
    CallOnEnable* badOp = starter("Pong");
    badClass->object()->setActive(true);
    badOp->object()->setActive(true);
    frames(2);
    EXPECT_TRUE(console().contains(
        "CallOnEnable on Starter: component \"NoSuchTimeline\" is not a registered class"));
    EXPECT_TRUE(console().contains("CallOnEnable on Starter: CallProbe has no operation \"Pong\""));
    EXPECT_EQ(probe->calls, 0);
}

}  // namespace nr::test
