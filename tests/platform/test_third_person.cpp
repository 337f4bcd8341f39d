// Walking on foot relative to the camera, and the switch that gives the vehicle the input instead.
#include "CaseName.h"
#include "EngineFixture.h"

#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/kits/ThirdPersonController.h"
#include "platform/kits/VehicleDriverSwitch.h"
#include "platform/look/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/Registry.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr::test {

// Puts a robot with a character controller on a flat floor in front of a tilted camera, feeds it
// held input axes, and checks where it goes, which way it faces and what its animator is told. The
// robot is built detached, so a test can still change it before it goes live and frames run. The
// later tests cover disabling the walker, a missing controller or vehicle, and the switch that
// passes control to a car while the same input stays held.
class WalkTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        SceneObject* floor = scene().createObject("Ground");
        // The box is 1 high and centred at -0.5, so its top face, the ground, lies at y = 0.
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = Vec3{500, 1, 500};

        SceneObject* cam = scene().createObject("Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->setPosition({-6, 3, 0});
        cam->setEulerAngles({15, 90, 0});  // looks along +X, a little down

        robot = scene().createDetached("Robot");
        robot->setPosition({0, 1.05f, 0});
        robot->addComponent<CharacterController>();
        walker = robot->addComponent<ThirdPersonController>();
        // The Animator sits on a child of the robot, so the values the tests read back must have
        // been passed down from the walker on the parent.
        SceneObject* body = scene().createDetached("Body", robot);
        animator = body->addComponent<Animator>();
        animator->controller.parameters = {{"Speed", AnimatorParamType::Float, 0},
                                           {"Run", AnimatorParamType::Bool, 0}};
        animator->controller.states = {AnimatorState{"Idle"}};
    }
    void live() {
        // Tests hold an axis only after this returns, so the settling time adds no walking to what
        // they measure.
        scene().goLive({robot});
        runFor(0.5);  // settle on the ground
    }
    Input& input() { return engine->input(); }
    Vec3 flat(Vec3 v) const { return {v.x, 0, v.z}; }
    void expectNearFlat(Vec3 at) const {
        EXPECT_NEAR(robot->position().x, at.x, 1e-3);
        EXPECT_NEAR(robot->position().z, at.z, 1e-3);
    }

    SceneObject* robot = nullptr;
    ThirdPersonController* walker = nullptr;
    Animator* animator = nullptr;
};

// One row of the table: h, v and runHeld are the input, the rest is the expected outcome.
struct WalkCase {
    float h, v;
    bool runHeld;
    bool running;
    float speed;
    Vec3 direction;  // world, with the camera looking along +X
};

class Walk : public WalkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walk, MovesRelativeToTheCameraAtWalkOrRunSpeed) {
    const WalkCase& c = GetParam();
    live();
    input().hold("Horizontal", c.h);
    input().hold("Vertical", c.v);
    if (c.runHeld) input().hold("Run", 1);
    runFor(0.1);
    Vec3 before = robot->position();
    // The first 0.1 s keeps the start of the walk out of the measurement; over exactly one second
    // the distance moved equals the speed.
    runFor(1);
    Vec3 moved = flat(robot->position() - before);
    EXPECT_EQ(walker->running, c.running);
    EXPECT_NEAR(walker->speed, c.speed, 1e-3);
    EXPECT_NEAR(moved.length(), c.speed, 0.05f * c.speed + 0.01f);
    // A standing robot has no direction to compare, so the zero-speed row skips this.
    if (c.speed > 0) {
        EXPECT_GT(dot(moved.normalized(), c.direction), 0.999f);
    }
    EXPECT_TRUE(walker->grounded);
    EXPECT_NEAR(animator->getFloat("Speed"), c.speed, 1e-3);
    EXPECT_EQ(animator->getBool("Run"), c.running);
}

INSTANTIATE_TEST_SUITE_P(Table, Walk,
                         ::testing::Values(WalkCase{0, 1, false, true, 5.5f, {1, 0, 0}},
                                           WalkCase{0, 0.45f, false, false, 1.0f, {1, 0, 0}},
                                           WalkCase{0, 0.45f, true, true, 5.5f, {1, 0, 0}},
                                           WalkCase{1, 0, false, true, 5.5f, {0, 0, -1}},
                                           WalkCase{-0.45f, -0.45f, false, false, 2.0f * 0.6364f / 0.9f,
                                                    Vec3{-1, 0, 1}.normalized()},
                                           WalkCase{0.05f, 0, false, false, 0, {}}),
                         [](const auto& info) {
                             const WalkCase& c = info.param;
                             // Two rows share h = 0 and v = 0.45, so the suffix is needed to keep
                             // the test names unique.
                             return "H" + caseNumber(c.h) + "V" + caseNumber(c.v) +
                                    (c.runHeld ? "RunHeld" : "");
                         });

TEST_F(WalkTest, FallsUnderGravityAndLands) {
    // Goes live without live(), whose half second of settling would use up part of the fall.
    robot->setPosition({0, 6, 0});
    scene().goLive({robot});
    runFor(0.3);
    EXPECT_LT(robot->position().y, 5.5f);
    EXPECT_FALSE(walker->grounded);
    runFor(1.5);
    EXPECT_TRUE(walker->grounded);
    EXPECT_NEAR(robot->position().y, 1.0f, 0.15f);
}

TEST_F(WalkTest, TurnsSmoothlyToFaceTheWayItGoes) {
    live();
    input().hold("Vertical", -1);  // towards the camera: -X, a quarter turn from the robot's +Z
    frames(1);
    // Rounding can push the dot product just past 1, where acos returns NaN, hence the clamp;
    // 57.2958 turns radians into degrees.
    float turned = std::acos(std::clamp(dot(robot->forward(), Vec3::forward()), -1.0f, 1.0f)) * 57.2958f;
    EXPECT_NEAR(turned, walker->turnSpeed / 60, 0.5f);
    runFor(0.5);
    EXPECT_GT(dot(robot->forward(), Vec3{-1, 0, 0}), 0.9999f);
}

TEST_F(WalkTest, StandsWhileDisabledAndStopsTheRunAnimation) {
    live();
    input().hold("Vertical", 1);
    runFor(0.2);
    ASSERT_TRUE(animator->getBool("Run"));
    walker->setEnabled(false);
    Vec3 at = robot->position();
    runFor(0.5);
    expectNearFlat(at);
    EXPECT_FALSE(animator->getBool("Run"));
    EXPECT_EQ(animator->getFloat("Speed"), 0);
}

TEST_F(WalkTest, WithoutACharacterControllerItSaysSoAndStands) {
    SceneObject* ghost = scene().createDetached("Ghost");
    ghost->addComponent<ThirdPersonController>();
    scene().goLive({ghost});
    input().hold("Vertical", 1);
    runFor(0.2);
    EXPECT_TRUE(
        console().contains("ThirdPersonController on Ghost: the object has no CharacterController to move"));
    // With this camera, forward input would move a working walker along +X, so x shows whether it
    // stood.
    EXPECT_EQ(ghost->position().x, 0);
}

// The input goes to the robot while it is on foot and to the vehicle while it is driven, never both.
TEST_F(WalkTest, TheDriverSwitchHandsTheInputFromTheRobotToTheVehicle) {
    SceneObject* car = scene().createDetached("CAR");
    // Far enough along +X that the robot, covering at most about 2.75 in its half second of
    // running, does not reach the car.
    car->setPosition({20, 1, 0});
    car->addComponent<BoxCollider>()->size = Vec3{2, 1, 4};
    car->addComponent<Rigidbody>()->mass = 1500;
    auto* vehicle = car->addComponent<VehicleController>();
    SceneObject* driveHud = scene().createDetached("DriveHud");
    // Inactive before the switch is added, so going live does not hand control to the vehicle.
    driveHud->setActive(false);
    driveHud->addComponent<VehicleDriverSwitch>()->vehicle = vehicle;
    scene().goLive({car, driveHud});
    live();
    EXPECT_FALSE(vehicle->driverControl);

    input().hold("Vertical", 1);
    runFor(0.5);
    EXPECT_GT(robot->position().x, 1.5f);
    EXPECT_FALSE(vehicle->driverControl);

    robot->setActive(false);
    driveHud->setActive(true);
    EXPECT_TRUE(vehicle->driverControl);
    // The axis is still held from the walk, so a robot that kept listening would move away from
    // this point.
    Vec3 at = robot->position();
    runFor(0.5);
    expectNearFlat(at);

    driveHud->setActive(false);
    EXPECT_FALSE(vehicle->driverControl);
}

TEST_F(WalkTest, DriverSwitchWithoutAVehicleNamesTheField) {
    SceneObject* hud = scene().createObject("DriveHud");
    hud->addComponent<VehicleDriverSwitch>();
    EXPECT_TRUE(console().contains("VehicleDriverSwitch on DriveHud: vehicle is not set"));
    // Switching off with no vehicle set must also get through without a crash.
    hud->setActive(false);
}

}  // namespace nr::test
