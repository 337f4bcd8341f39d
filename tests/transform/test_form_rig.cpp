// The player object in its forms: what each form shows and drives with, the rig's refusals, and the
// controller and the rig together through both sequences.

#include "../platform/ConsoleMatch.h"
#include "FormsScene.h"

#include "platform/input/Input.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/FollowCamera.h"
#include "platform/kits/OrbitCamera.h"
#include "platform/kits/ThirdPersonController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "transform/FormRig.h"
#include "transform/Zem515RoboTransformControler.h"

namespace nr::test {
namespace {

// Checks the player object of the FormsTest scene in each of its three forms. Most tests call
// ShowForm directly and look at the result without stepping a frame, so the switch has to be
// complete when the call returns. The last test goes through the controller's timed sequences
// instead and steps frames until they are over. Both ways end in expectForm, the shared check that
// one form's parts are on and the other forms' parts are off.
class FormRigTest : public FormsTest {
  protected:
    FormRig* rig() { return player()->getComponent<FormRig>(); }
    Rigidbody* body() { return player()->getComponent<Rigidbody>(); }
    // The index follows the order in which the box colliders sit on the player object, and
    // expectForm relies on it: 0 has to be the car's hull and 1 the plane's.
    BoxCollider* hull(int i) { return player()->getComponents<BoxCollider>()[size_t(i)]; }

    /// Which of the three forms' parts are on, robot / car / plane.
    void expectForm(int form) {
        // The position in this list is the form number used in all the checks below, so form 1
        // expects "Car Model" on and the other two off.
        const char* models[] = {"Robot Model", "Car Model", "Plane Model"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(player()->findChild(models[i])->activeSelf(), i == form) << models[i];
        EXPECT_EQ(player()->getComponent<CharacterController>()->enabled(), form == 0);
        EXPECT_EQ(player()->getComponent<ThirdPersonController>()->enabled(), form == 0);
        // The body belongs to both vehicle forms and the character controller to the robot alone,
        // so the two are expected never to be on together.
        EXPECT_EQ(body()->enabled(), form != 0);
        EXPECT_EQ(hull(0)->enabled(), form == 1);
        EXPECT_EQ(hull(1)->enabled(), form == 2);
        EXPECT_EQ(player()->getComponent<VehicleController>()->enabled(), form == 1);
        EXPECT_EQ(player()->getComponent<VehicleController>()->driverControl, form == 1);
        EXPECT_EQ(player()->getComponent<FlightSystem>()->enabled(), form == 2);
        EXPECT_EQ(at("Canvas/On Foot")->activeSelf(), form == 0);
        EXPECT_EQ(at("Canvas/Driving")->activeSelf(), form == 1);
        EXPECT_EQ(at("Canvas/Flying")->activeSelf(), form == 2);
        EXPECT_EQ(on<OrbitCamera>("Camera")->enabled(), form == 0);
        EXPECT_EQ(on<FollowCamera>("Camera")->enabled(), form != 0);
    }
};

TEST_F(FormRigTest, TheObjectStartsAsTheFormItIsNamedFor) {
    EXPECT_EQ(player()->name(), "robot");
    expectForm(0);
    Vec3 n = player()->findChild("rocketnozzle")->localPosition();
    EXPECT_NEAR(n.x, 0.5f, 1e-4f);
    EXPECT_NEAR(n.z, 1, 1e-4f);
}

TEST_F(FormRigTest, EachFormShowsItsModelShapeKitPanelAndCamera) {
    ASSERT_TRUE(rig()->ShowForm("car"));
    EXPECT_EQ(player()->name(), "car");
    expectForm(1);
    EXPECT_FLOAT_EQ(float(body()->mass), 1300);
    EXPECT_TRUE(body()->useGravity);
    EXPECT_FLOAT_EQ(on<FollowCamera>("Camera")->distance, 9);
    EXPECT_FLOAT_EQ(on<FollowCamera>("Camera")->height, 2.5f);
    EXPECT_EQ(on<FollowCamera>("Camera")->target, player());
    SceneObject* nozzle = player()->findChild("rocketnozzle");
    EXPECT_NEAR(nozzle->localPosition().z, 2.6f, 1e-4f);
    EXPECT_NEAR(nozzle->localEulerAngles().y, 10, 1e-2f);

    // Going straight from car to plane, without the robot in between, shows that the switch itself
    // turns the previous form's parts off.
    ASSERT_TRUE(rig()->ShowForm("plane"));
    EXPECT_EQ(player()->name(), "plane");
    expectForm(2);
    EXPECT_FALSE(body()->useGravity);

    ASSERT_TRUE(rig()->ShowForm("robot"));
    expectForm(0);
}

TEST_F(FormRigTest, AircraftCruiseSpeedUpWithTheThrottleAndHoverWhileHeld) {
    ASSERT_TRUE(rig()->ShowForm("plane"));
    player()->setPosition({0, 40, 0});
    frames(2);
    auto* kit = player()->getComponent<FlightSystem>();
    // Without input the plane holds its cruise speed of 30, and full Forward raises it to 50. Two
    // frames are enough for either value to reach the kit.
    EXPECT_FLOAT_EQ(kit->speed, 30);
    engine->input().hold("Forward", 1);
    frames(2);
    EXPECT_FLOAT_EQ(kit->speed, 50);
    engine->input().release("Forward");
    body()->isKinematic = true;  // the controller holds the form still during a sequence
    frames(2);
    EXPECT_FLOAT_EQ(kit->speed, 0);
    EXPECT_FALSE(kit->useInput);
}

TEST_F(FormRigTest, AFormTheObjectLacksIsRefusedAndNothingChanges) {
    // The false result alone would not show a half-finished switch, so the name and the whole set
    // of parts are compared with the robot's afterwards.
    EXPECT_FALSE(rig()->ShowForm("helicopter"));
    EXPECT_TRUE(logged({"FormRig", "\"helicopter\"", "robot, car, plane"}));
    EXPECT_EQ(player()->name(), "robot");
    expectForm(0);
}

TEST_F(FormRigTest, TheSequencesEndInTheRequestedFormAtItsHeight) {
    auto* ctl = on<Zem515RoboTransformControler>("Controls");
    player()->setPosition({3, 0, 4});
    frames(5);
    const Vec3 spot = player()->position();
    ctl->start_transformationto_Obj("car");
    // From the robot the sequence takes one frame, 1 s and 1.5 s, about 151 frames at 60 a second,
    // so 160 frames see it through.
    frames(160);
    EXPECT_EQ(player()->name(), "car");
    EXPECT_TRUE(player()->activeSelf());
    expectForm(1);
    EXPECT_FALSE(body()->isKinematic);

    // Aircraft are reached by the direct call, from any form; the plane comes back 34 m up.
    player()->setPosition(spot);
    frames(2);
    // The height is measured from where the car stands after two frames, since physics may have
    // moved it a little from the saved spot.
    const Vec3 carSpot = player()->position();
    ctl->transform_objto_obj("plane");
    // Between two objects the sequence takes 2 s and 1.5 s, or 210 frames. Stopping at 211 reads
    // the height before the plane has flown for long, and the 0.5 m tolerance takes up what it has
    // moved.
    frames(211);
    EXPECT_EQ(player()->name(), "plane");
    expectForm(2);
    EXPECT_NEAR(player()->position().y, carSpot.y + 34, 0.5f);

    ctl->start_transformationto_Obj("robot");
    frames(215);
    EXPECT_EQ(player()->name(), "robot");
    expectForm(0);
}

}  // namespace
}  // namespace nr::test
