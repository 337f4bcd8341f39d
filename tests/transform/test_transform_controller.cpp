// The transformation controller alone, over a bare player object: the two sequences and their timings,
// the refused requests, the height offsets and what each sequence leaves behind.

#include "../platform/ConsoleMatch.h"
#include "../platform/EngineFixture.h"

#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "transform/Zem515RoboTransformControler.h"

#include <string>
#include <vector>

namespace nr::test {
namespace {

// Runs the controller on a hand-built player without a FormRig and checks what its two timed
// sequences show, where they put the player back and which requests they turn away. Tests step a
// fixed number of frames, at 60 a second, and look shortly before and shortly after a change is
// due, so a wait that grows or shrinks by more than a few frames fails. kSpot and kHeading are the
// pose the player starts from, against which the restored one is measured.
constexpr Vec3 kSpot{10, 0, 20};
constexpr float kHeading = 90;

// The pointers refer to objects that live in the scene. Each call of build makes a new set and
// points the fields at it, while sets from earlier calls stay in the scene, so tests that build in
// a loop have to use the fields and not look objects up by name.
class TransformTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        Registry::get().resetSharedFields();
    }

    /// A player object named `form` at kSpot facing kHeading, with a body (and a vehicle controller, for
    /// the bike's driving), the animated robot, `effects` effect objects, and the controller.
    void build(const std::string& form, int effects = 2) {
        players = scene().createObject(form);
        players->setPositionAndRotation(kSpot, Quat::euler(0, kHeading, 0));
        body = players->addComponent<Rigidbody>();
        // There is no ground in this scene, so with gravity on the body would fall away from kSpot
        // and fail the position checks, which allow 1 mm.
        body->useGravity = false;
        scene().createObject("Wheel", players)->setLocalPosition({0, 0.4f, 1});
        drive = players->addComponent<VehicleController>();
        // The wheel list takes child 0, so the wheel object has to be created before this line.
        drive->wheels = {players->child(0)};
        animrobot = scene().createObject("Animrobot");
        // The animated robot and the effects start hidden, so finding them active later means that
        // a sequence switched them on.
        animrobot->setActive(false);
        fx.clear();
        for (int i = 0; i < effects; ++i) {
            fx.push_back(scene().createObject("Effect" + std::to_string(i)));
            fx.back()->setActive(false);
        }
        SceneObject* controls = scene().createObject("Controls");
        controls->setTag("controls");
        ctl = controls->addComponent<Zem515RoboTransformControler>();
        // The fields have to be set before the frame below runs, because that is when the
        // controller takes the player object as its current form.
        ctl->players = players;
        ctl->Animrobot = animrobot;
        ctl->transformeffects = fx;
        frames(1);  // the first frame: the current form is the player object
    }

    bool effectsShown() const {
        for (SceneObject* e : fx)
            if (!e->activeSelf()) return false;
        // An empty list counts as not shown, so the check cannot pass without effects. A false
        // result means that at least one effect is off, not that all of them are.
        return !fx.empty();
    }

    SceneObject* players = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* drive = nullptr;
    SceneObject* animrobot = nullptr;
    std::vector<SceneObject*> fx;
    Zem515RoboTransformControler* ctl = nullptr;
};

void expectAt(const SceneObject* o, Vec3 p) {
    Vec3 q = o->position();
    EXPECT_NEAR(q.x, p.x, 1e-3f) << o->name();
    EXPECT_NEAR(q.y, p.y, 1e-3f) << o->name();
    EXPECT_NEAR(q.z, p.z, 1e-3f) << o->name();
}

TEST_F(TransformTest, RobotToObjectShowsTheAnimatedRobotThenTheEffectsThenTheSameObject) {
    build("robot");
    ctl->start_transformationto_Obj("car");
    // The swap for the animated robot happens within the call, before a single frame has run.
    EXPECT_FALSE(players->activeSelf());
    EXPECT_TRUE(animrobot->activeSelf());
    expectAt(animrobot, kSpot);
    EXPECT_FALSE(effectsShown());

    frames(58);  // effects come one frame and 1 s after the request
    EXPECT_FALSE(effectsShown());
    // The effects are due around frame 61, so the looks at frames 58 and 64 leave three frames on
    // either side.
    frames(6);
    ASSERT_TRUE(effectsShown());
    for (SceneObject* e : fx) expectAt(e, kSpot + Vec3{0, 8, 0});
    EXPECT_FALSE(players->activeSelf());

    frames(84);  // 1.5 s later both go and the same object is back where it stood
    EXPECT_TRUE(animrobot->activeSelf());
    // The end is due around frame 61 + 90 = 151; the test looks at frame 148 and again at frame
    // 154.
    frames(6);
    EXPECT_FALSE(animrobot->activeSelf());
    EXPECT_FALSE(effectsShown());
    EXPECT_TRUE(players->activeSelf());
    EXPECT_EQ(ctl->getcurrent_objplayer(), players);
    expectAt(players, kSpot);
    EXPECT_FALSE(body->isKinematic);
    // A coroutine still running here could hide or move the player again after the sequence has
    // ended.
    EXPECT_EQ(ctl->runningCoroutines(), 0);
}

TEST_F(TransformTest, ObjectToObjectHoldsTheFormStillThenShowsTheEffectsTwoMetresUp) {
    build("car");
    // The move comes after the first frame, so only a controller that reads the spot at the
    // request ends up at x = 15 and not at 10.
    players->setPosition(kSpot + Vec3{5, 0, 0});  // the saved spot is where it stands now
    ctl->start_transformationto_Obj("truck");
    EXPECT_TRUE(players->activeSelf());
    // In this sequence the player stays visible and is held by making its body kinematic, where
    // the robot's sequence hides it.
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(animrobot->activeSelf());

    // The effects are due after 2 s, or 120 frames, and the looks are at 117 and 123. The end
    // follows 90 frames later, around 210, between the looks at 207 and 213.
    frames(117);
    EXPECT_FALSE(effectsShown());
    frames(6);
    ASSERT_TRUE(effectsShown());
    for (SceneObject* e : fx) expectAt(e, kSpot + Vec3{5, 2, 0});

    frames(84);
    EXPECT_TRUE(body->isKinematic);
    frames(6);
    EXPECT_FALSE(effectsShown());
    EXPECT_TRUE(players->activeSelf());
    EXPECT_FALSE(body->isKinematic);
    expectAt(players, kSpot + Vec3{5, 0, 0});
    EXPECT_NEAR(players->eulerAngles().y, kHeading, 1e-2f);
}

TEST_F(TransformTest, AircraftAndTheCurrentFormAreNeverRequested) {
    struct Case {
        const char* from;
        const char* request;
    };
    // The first five cases ask for an aircraft from a robot, from vehicles and from another
    // aircraft; the last two ask for the form the player already has.
    for (Case c : {Case{"robot", "plane"}, Case{"robot", "helicopter"}, Case{"car", "plane"},
                   Case{"bike", "helicopter"}, Case{"plane", "helicopter"}, Case{"robot", "robot"},
                   Case{"leopard", "leopard"}}) {
        build(c.from);
        ctl->start_transformationto_Obj(c.request);
        // 300 frames outlast both sequences, so the checks see the lasting state. A plane that got
        // through would stand 34 m up and fail expectAt.
        frames(300);
        EXPECT_TRUE(players->activeSelf()) << c.from << " -> " << c.request;
        EXPECT_FALSE(animrobot->activeSelf()) << c.from << " -> " << c.request;
        EXPECT_FALSE(body->isKinematic) << c.from << " -> " << c.request;
        expectAt(players, kSpot);
    }
}

TEST_F(TransformTest, FormsArePutBackAtTheirHeightsAndTheSavedHeading) {
    struct Case {
        bool fromRobot;
        const char* form;
        float height;
    };
    // The robot is raised by 2 m only when it comes from another object, and the aircraft heights
    // are the same in both sequences. The sequences are called directly because
    // start_transformationto_Obj turns aircraft down.
    for (Case c : {Case{true, "plane", 34}, Case{true, "helicopter", 24}, Case{true, "leopard", 0},
                   Case{true, "truck", 0}, Case{false, "robot", 2}, Case{false, "plane", 34},
                   Case{false, "helicopter", 24}, Case{false, "bike", 0}}) {
        build(c.fromRobot ? "robot" : "car");
        // The player was built facing 90, so ending at 30 proves that the heading is saved at the
        // request and not on the first frame.
        players->setEulerAngles({0, 30, 0});
        if (c.fromRobot)
            ctl->transform_robotoobj(c.form);
        else
            ctl->transform_objto_obj(c.form);
        // One wait serves both sequences, which last about 151 and 210 frames.
        frames(240);
        EXPECT_TRUE(players->activeSelf()) << c.form;
        expectAt(players, kSpot + Vec3{0, c.height, 0});
        EXPECT_NEAR(players->eulerAngles().y, 30, 1e-2f) << c.form;
    }
}

TEST_F(TransformTest, TheBikeEndsWithDrivingOnInBothSequences) {
    for (const char* from : {"robot", "car"}) {
        build(from);
        // Driving has to be off beforehand, otherwise finding it on at the end would say nothing
        // about the sequence.
        ASSERT_FALSE(drive->driverControl);
        ctl->start_transformationto_Obj("bike");
        frames(240);
        EXPECT_TRUE(drive->driverControl) << from;
    }
    build("robot");
    ctl->start_transformationto_Obj("car");
    frames(240);
    EXPECT_FALSE(drive->driverControl) << "only the bike switches driving on";
}

TEST_F(TransformTest, WithoutEffectsTheSequencesKeepTheirWaits) {
    build("robot", 0);
    ctl->start_transformationto_Obj("truck");
    // With no effects to show, the end still comes around frame 151: the player is hidden at 148
    // and back by 154.
    frames(148);
    EXPECT_FALSE(players->activeSelf());
    frames(6);
    EXPECT_TRUE(players->activeSelf());
}

TEST_F(TransformTest, ALaterRequestWinsTheSavedSpot) {
    build("robot");
    ctl->start_transformationto_Obj("car");
    // Half a second is still within the first wait of 1 s, so the second request arrives while the
    // first sequence is running.
    frames(30);
    players->setPosition(kSpot + Vec3{0, 0, 7});  // hidden, but the second request saves it from here
    ctl->start_transformationto_Obj("truck");
    // Both sequences have run out by now, so the checks also catch an older one that ends late and
    // puts the player back at the first spot.
    frames(300);
    EXPECT_TRUE(players->activeSelf());
    EXPECT_FALSE(animrobot->activeSelf());
    expectAt(players, kSpot + Vec3{0, 0, 7});
}

TEST_F(TransformTest, NamesOutsideTheFormsAreRefusedAndThePlayerStaysVisible) {
    build("robot");
    ctl->start_transformationto_Obj("dragon");
    ctl->transform_objto_obj("");
    ctl->transform_robotoobj("robot");  // would end with the robot hidden for good
    // The wait is long enough for a sequence that was started by mistake to show its lasting
    // effect, such as a hidden player.
    frames(300);
    EXPECT_TRUE(logged({"Zem515RoboTransformControler", "\"dragon\"", "refused"}));
    EXPECT_TRUE(logged({"transform_robotoobj", "\"robot\"", "refused"}));
    EXPECT_TRUE(players->activeSelf());
    EXPECT_FALSE(animrobot->activeSelf());
    EXPECT_EQ(players->name(), "robot");
}

TEST_F(TransformTest, RequestsBeforeTheFirstFrameOrWithoutAPlayerAreRefused) {
    SceneObject* controls = scene().createObject("Controls");
    auto* lone = controls->addComponent<Zem515RoboTransformControler>();
    // This call comes before the controller has had a frame, the next one after a frame without a
    // player; neither may leave a coroutine behind.
    lone->start_transformationto_Obj("car");
    frames(1);
    lone->transform_objto_obj("robot");
    EXPECT_TRUE(logged({"players is not set"}));
    EXPECT_EQ(lone->runningCoroutines(), 0);
}

TEST_F(TransformTest, TheFireAnimationIsTheRobotsOnly) {
    const char* scene = R"({"objects": [{"name": "Controls", "tag": "controls", "components": [
        {"type": "Zem515RoboTransformControler", "fields": {"players": "/P"}}]},
      {"name": "P", "children": [{"name": "Model", "components": [{"type": "Animator", "fields": {"controller": {
        "parameters": [{"name": "fireplay", "type": "trigger"}], "states": [{"name": "Idle"}]}}}]}]}]})";
    for (const char* form : {"robot", "car"}) {
        SceneLoad l = SceneFile::loadString(*engine, scene, "fire.json");
        ASSERT_TRUE(l) << l.error;
        engine->replaceActiveScene(std::move(l.scene));
        // The local string named scene hides the fixture's method, which is why the calls go
        // through this.
        SceneObject* p = this->scene().find("P");
        // The player is renamed before its first frame, because the controller takes its current
        // form on that frame.
        p->setName(form);
        frames(1);
        auto* c = this->scene().findObjectOfType<Zem515RoboTransformControler>();
        c->onfire();
        // The only state has no transition that would use the trigger up, so it can still be read
        // after onfire.
        EXPECT_EQ(p->getComponentInChildren<Animator>()->getBool("fireplay"), std::string(form) == "robot")
            << form;
        // The count goes up for the car as well, although only the robot plays the animation. It
        // is shared between scenes, so it is reset at the end of each pass for the next one to
        // read 1 again.
        EXPECT_EQ(Zem515RoboTransformControler::firecount, 1) << form;
        Registry::get().resetSharedFields();
    }
}

}  // namespace
}  // namespace nr::test
