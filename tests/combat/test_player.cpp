/*
 * Checks how held input becomes flight commands, shots and camera changes for the player's plane.
 * The first test hands steerFromTouch a Recorder and compares the exact list of commands; the
 * others build a live plane and read the outcome from its flight system, guns, camera switcher and
 * cursor. Those tests must call buildPlane() before they touch the fixture's pointers, and they
 * set the input before the frames that are meant to see it.
 */
#include "CombatFixture.h"

#include "combat/PlayerController.h"
#include "combat/PlayerManager.h"
#include "platform/input/Input.h"
#include "platform/kits/CameraSwitcher.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/HudIndicator.h"
#include "platform/kits/WeaponController.h"
#include "platform/kits/WeaponLauncher.h"

#include <string>
#include <vector>

namespace nr::test {

namespace {

/// Writes down every flight command, in order.
struct Recorder : FlightCommands {
    std::vector<std::string> calls;
    void simpleControl(bool on) override { calls.push_back(std::string("simple ") + (on ? "on" : "off")); }
    void directVelocity(bool on) override { calls.push_back(std::string("direct ") + (on ? "on" : "off")); }
    void axisControl(Vec2 s) override { calls.push_back("axis " + f(s.x) + " " + f(s.y)); }
    void turnControl(float t) override { calls.push_back("turn " + f(t)); }
    void speedUp(float v) override { calls.push_back("speedUp " + f(v)); }
    void forwardSpeed(float v) override { calls.push_back("forward " + f(v)); }
    // Hundredths rounded to a whole number keep the expected strings free of float formatting:
    // -0.25 becomes "-25" and a speed of 15 becomes "1500".
    static std::string f(float v) { return std::to_string(int(std::lround(v * 100))); }
};

}  // namespace

class PlayerTest : public CombatTest {
  protected:
    Input& input() { return engine->input(); }

    /// The plane: flight system, two guns and the controller, with the scene's camera switcher.
    void buildPlane(bool withFlight = true) {
        // The objects are wired while still detached and go live together at the end, so the
        // components start with their lists and cameras already in place.
        SceneObject* cams = scene().createDetached("Cameras");
        chase = scene().createDetached("Chase", cams);
        switcher = cams->addComponent<CameraSwitcher>();
        switcher->cameras = {chase};
        plane = scene().createDetached("Plane");
        if (withFlight) flight = plane->addComponent<FlightSystem>();
        cockpit = scene().createDetached("Cockpit", plane);
        cockpit->setActive(false);
        weapons = plane->addComponent<WeaponController>();
        for (const char* name : {"Gun", "Rockets"}) {
            auto* w = scene().createDetached(name, plane)->addComponent<WeaponLauncher>();
            // FireSwitchAndCameraButtons counts its shots against this half second.
            w->fireInterval = 0.5f;
            weapons->weapons.push_back(w);
        }
        auto* hud = plane->addComponent<HudIndicator>();
        // The null entry is there on purpose: only the cockpit may reach the switcher's list.
        hud->cockpitCameras = {nullptr, cockpit};
        control = plane->addComponent<PlayerController>();
        manager = plane->addComponent<PlayerManager>();
        scene().goLive({cams, plane});
        frames(1);
    }

    SceneObject* plane = nullptr;
    SceneObject* chase = nullptr;
    SceneObject* cockpit = nullptr;
    FlightSystem* flight = nullptr;
    WeaponController* weapons = nullptr;
    CameraSwitcher* switcher = nullptr;
    PlayerController* control = nullptr;
    PlayerManager* manager = nullptr;
};

TEST_F(PlayerTest, TheTouchControlsAreAppliedInTheirFixedOrderWithTheDoubleTurnInSimpleMode) {
    input().hold("Mouse X", 0.5f);
    input().hold("Mouse Y", -0.25f);
    input().hold("Horizontal", 1);
    input().hold("Forward", 1);
    frames(1);
    Recorder simple;
    // The first flag selects simple mode, the second is the direct-velocity setting from the
    // start. Direct velocity goes on only when simple mode is off and that setting is true. Simple
    // mode turns twice, first by Mouse X (50), then by Horizontal (100).
    steerFromTouch(simple, input(), true, true);
    EXPECT_EQ(simple.calls, (std::vector<std::string>{"simple on", "axis 50 -25", "direct off", "turn 50",
                                                      "turn 100", "speedUp -25", "forward 1500"}));
    Recorder normal;
    steerFromTouch(normal, input(), false, true);
    EXPECT_EQ(normal.calls, (std::vector<std::string>{"simple off", "axis 50 -25", "direct on", "turn 100",
                                                      "speedUp -25", "forward 1500"}));
    input().release("Forward");
    frames(1);
    Recorder released;
    steerFromTouch(released, input(), false, false);
    EXPECT_EQ(released.calls.back(), "forward 0") << "released on the same frame";
    // Index 2 is the direct-velocity command in both modes, after the mode and axis commands.
    EXPECT_EQ(released.calls[2], "direct off") << "the first frame's direct-velocity setting comes back";
}

TEST_F(PlayerTest, EveryFrameTheFlightSystemTakesTheControls) {
    buildPlane();
    EXPECT_EQ(control->flightSystem(), flight);
    EXPECT_EQ(control->cameraSwitcher(), switcher);
    EXPECT_TRUE(control->directVelocityAtStart());
    control->SimpleControl = true;
    input().hold("Mouse X", 0.4f);
    input().hold("Forward", 1);
    frames(1);
    EXPECT_TRUE(flight->simpleControl);
    EXPECT_FALSE(flight->directVelocity);
    // Horizontal is not held, so the second turn writes 0 over the 0.4 from Mouse X.
    EXPECT_EQ(flight->turn, 0) << "the second turn, with Horizontal, wins";
    EXPECT_EQ(flight->speed, PlayerController::kForwardSpeed);
    EXPECT_TRUE(input().cursorLocked()) << "the mouse flies the plane";
    control->SimpleControl = false;
    input().release("Forward");
    frames(1);
    EXPECT_TRUE(flight->directVelocity);
    EXPECT_EQ(flight->speed, 0);
}

TEST_F(PlayerTest, AnInactivePlaneTakesNoInputAndKeepsItsSpeed) {
    buildPlane();
    input().hold("Forward", 1);
    frames(1);
    // The speed was set by the frame before. Forward is released only after the plane goes
    // inactive, so a plane that still read input would drop to 0.
    control->Active = false;
    input().release("Forward");
    input().hold("Mouse Y", 1);
    input().hold("Fire1", 1);
    frames(3);
    EXPECT_EQ(flight->speed, PlayerController::kForwardSpeed);
    EXPECT_EQ(flight->stick.y, 0);
    EXPECT_EQ(weapons->weapons[0]->shotsFired, 0);
}

TEST_F(PlayerTest, APlaneWithoutAFlightSystemIgnoresAllInput) {
    buildPlane(false);
    input().hold("Fire1", 1);
    frames(2);
    EXPECT_EQ(weapons->weapons[0]->shotsFired, 0);
    EXPECT_FALSE(input().cursorLocked());
}

TEST_F(PlayerTest, FireSwitchAndCameraButtons) {
    buildPlane();
    // No frame runs between shoot() and wait(), so the second call falls inside the first shot's
    // half second. Holding Fire1 for 1.1 s then adds the shots due at about 0.5 s and 1.0 s, which
    // makes three.
    control->shoot();
    EXPECT_EQ(weapons->weapons[0]->shotsFired, 1);
    control->wait();
    EXPECT_EQ(weapons->weapons[0]->shotsFired, 1) << "the rate of fire holds both buttons";
    input().hold("Fire1", 1);
    runFor(1.1);
    EXPECT_EQ(weapons->weapons[0]->shotsFired, 3) << "held: every half second";
    input().release("Fire1");
    input().hold("Fire2", 1);
    frames(3);
    EXPECT_EQ(weapons->currentWeapon, 1) << "one switch per press";
    ASSERT_EQ(switcher->cameras.size(), 2u);
    input().tapKey("C");
    frames(1);
    EXPECT_EQ(switcher->currentCamera(), cockpit);
}

TEST_F(PlayerTest, TheCockpitCamerasJoinTheSwitcherAndLeaveItWithThePlane) {
    buildPlane();
    EXPECT_EQ(manager->PlayerControl, control);
    ASSERT_EQ(switcher->cameras, (std::vector<SceneObject*>{chase, cockpit}))
        << "non-empty entries, in order";
    EXPECT_TRUE(chase->activeSelf());
    EXPECT_FALSE(cockpit->activeSelf());
    switcher->switchCamera();
    EXPECT_TRUE(cockpit->activeSelf());
    // The cockpit goes with the plane, as its child. From here on only the switcher and the chase
    // camera may be read, since they hang under the separate Cameras object.
    Component::destroy(plane);
    frames(1);
    EXPECT_EQ(switcher->cameras, (std::vector<SceneObject*>{chase}));
    EXPECT_TRUE(chase->activeSelf()) << "the chase camera takes the view back";
    EXPECT_FALSE(input().cursorLocked()) << "and the cursor is free again";
}

}  // namespace nr::test
