/*
 * Drives the three flight controller classes through their common FlyingControls interface and
 * checks what each switch does to vehicles, panels, map, radar and flight kit. The fixture's rig()
 * builds one controller with its own set of objects, wires them and makes them live together; a
 * test then calls the handlers and reads the objects back. Switching shows at once, while the
 * speed of the flight kit follows on the next frame. A table covers the points where the classes
 * differ, and the remaining tests cover the behaviour around one or two controllers.
 */
#include "../mission/MissionScene.h"
#include "../platform/ConsoleMatch.h"

#include "platform/kits/FlightSystem.h"
#include "platform/kits/RadarMap.h"
#include "transform/FlyingCarController.h"
#include "transform/FlyingController2.h"
#include "transform/FlyingController3.h"

namespace nr::test {

/// The objects one flight controller switches, wired the way the mission scene wires them.
struct FlightRig {
    SceneObject* ground = nullptr;
    SceneObject* flying = nullptr;
    // Sits on the flying object, so it is active only while that object is.
    FlightSystem* kit = nullptr;
    std::vector<SceneObject*> ambulance, groundControls, flyingAmbulance, flyControls;
    SceneObject* flyButton = nullptr;
    SceneObject* groundButton = nullptr;
    FlyingControls* controls = nullptr;
};

class FlightTest : public MissionTest {
  protected:
    // A level has to be playing first: the tests read the map target and the fail panel that
    // belong to the mission.
    void SetUp() override {
        MissionTest::SetUp();
        play(0);
        SceneObject* radarObject = scene().createObject("Radar");
        radar = radarObject->addComponent<RadarMap>();
    }

    /// Builds a controller of class `cls` with its objects; everything goes live at once.
    FlightRig rig(const std::string& cls, const std::string& prefix = "") {
        FlightRig r;
        // Objects are created detached and gathered in roots_, so that no component starts before
        // the controller's fields are filled in.
        auto obj = [&](const std::string& name, bool active) {
            SceneObject* o = scene().createDetached(prefix + name);
            o->setActive(active);
            roots_.push_back(o);
            return o;
        };
        r.ground = obj("Ground", true);
        // A position and yaw away from zero, so that a pose copied to the flying vehicle can be
        // told from a default one.
        r.ground->setPosition({5, 0, 7});
        r.ground->setEulerAngles({0, 40, 0});
        r.flying = obj("Flying", false);
        r.kit = r.flying->addComponent<FlightSystem>();
        for (int i = 0; i < 2; ++i) r.ambulance.push_back(obj("Model" + std::to_string(i), true));
        r.groundControls = {obj("Pedals", true), obj("Joystick", true)};
        // The start states are the reverse of those expected in flight, {true, false}, so both
        // entries must really be switched.
        r.flyingAmbulance = {obj("Rotors", false), obj("Lights", true)};
        r.flyControls = {obj("FlyStick", false)};
        r.flyButton = obj("FlyButton", true);
        r.groundButton = obj("GroundButton", false);
        SceneObject* holder = obj("Controls", true);
        r.controls = dynamic_cast<FlyingControls*>(holder->addComponent(*Registry::get().find(cls)));
        FlyingControls& c = *r.controls;
        c.MianGroundAmbulance = r.ground;
        c.MianFlyingAmbulance = r.flying;
        c.ambulance = r.ambulance;
        c.GroundControls = r.groundControls;
        c.FlyingAmbulance = r.flyingAmbulance;
        c.FlyControls = r.flyControls;
        c.FlyButton = r.flyButton;
        c.GroundButton = r.groundButton;
        c.flyingspeed = 30;
        scene().goLive(roots_);
        // A test may call rig() twice; without this the second call would hand the first rig's
        // objects to goLive again.
        roots_.clear();
        frames(1);
        return r;
    }

    static void expectActive(const std::vector<SceneObject*>& list, std::vector<bool> want) {
        // Guards the indexing below. A mismatch leaves only this helper, so the calling test
        // continues with its next check.
        ASSERT_EQ(list.size(), want.size());
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->activeSelf(), want[i]) << list[i]->name();
    }

    RadarMap* radar = nullptr;
    std::vector<SceneObject*> roots_;
};

struct TwinCase {
    const char* cls;
    // Whether a controller of this class becomes FlyingCarController::instance when it goes live.
    bool sharesInstance;
    bool clearsRadarOnFly;
    bool clearsRadarOnGround;
};

class FlightTwins : public FlightTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(FlightTwins, DifferOnlyAsTheirTableSays) {
    const TwinCase& c = GetParam();
    SceneObject* player = scene().createObject("Player");
    FlightRig r = rig(c.cls);
    EXPECT_EQ(FlyingCarController::instance == r.controls, c.sharesInstance);

    // The player is set again before each handler, since the one before may have cleared it; each
    // column is thus tested by itself.
    radar->setPlayer(player);
    r.controls->FlyControlsHandler();
    EXPECT_EQ(radar->player == nullptr, c.clearsRadarOnFly);
    radar->setPlayer(player);
    r.controls->GroundControlsHandler();
    EXPECT_EQ(radar->player == nullptr, c.clearsRadarOnGround);
    EXPECT_EQ(countLines(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, FlightTwins,
                         ::testing::Values(TwinCase{"FlyingCarController", true, true, false},
                                           TwinCase{"FlyingController2", false, false, true},
                                           TwinCase{"FlyingController3", false, true, true}),
                         [](const auto& info) { return std::string(info.param.cls); });

TEST_F(FlightTest, FlyingAndBackSwapsEverythingAndLandsWhereTheFlightEnded) {
    FlightRig r = rig("FlyingCarController");
    FlyingControls& c = *r.controls;
    EXPECT_FALSE(c.isFly);

    c.FlyControlsHandler();
    EXPECT_TRUE(c.isFly);
    expectActive(r.ambulance, {false, false});
    expectActive(r.groundControls, {false, false});
    expectActive(r.flyingAmbulance, {true, false});
    expectActive(r.flyControls, {true});
    EXPECT_FALSE(r.flyButton->activeSelf());
    EXPECT_TRUE(r.groundButton->activeSelf());
    EXPECT_FALSE(r.ground->activeSelf());
    EXPECT_TRUE(r.flying->activeSelf());
    expectNear(r.flying->position(), {5, 0, 7});
    EXPECT_NEAR(angleBetween(r.flying->rotation(), Quat::euler(0, 40, 0)), 0, 1e-3);
    EXPECT_EQ(map->target, r.flying);

    // A new pose in the air, different from the starting one in every coordinate and in yaw, shows
    // that landing copies from the flying vehicle and does not restore the old place.
    r.flying->setPosition({50, 20, -8});
    r.flying->setEulerAngles({0, 120, 0});
    c.GroundControlsHandler();
    EXPECT_FALSE(c.isFly);
    // The ambulance models stay off after landing; only the ground vehicle and its controls come
    // back.
    expectActive(r.ambulance, {false, false});
    expectActive(r.groundControls, {true, true});
    expectActive(r.flyingAmbulance, {false, false});
    expectActive(r.flyControls, {false});
    EXPECT_TRUE(r.flyButton->activeSelf());
    EXPECT_FALSE(r.groundButton->activeSelf());
    EXPECT_TRUE(r.ground->activeSelf());
    EXPECT_FALSE(r.flying->activeSelf());
    expectNear(r.ground->position(), {50, 20, -8});
    EXPECT_NEAR(angleBetween(r.ground->rotation(), Quat::euler(0, 120, 0)), 0, 1e-3);
    EXPECT_EQ(map->target, r.ground);
}

TEST_F(FlightTest, MoveButtonFeedsTheFlightKitOnlyWhileTheFlyingVehicleIsActive) {
    FlightRig r = rig("FlyingController3");
    // Seven is neither the stopped speed of 0 nor the flying speed of 30, so any write by the
    // controller would show.
    r.kit->speed = 7;
    r.controls->move_forward(true);
    frames(2);
    EXPECT_EQ(r.kit->speed, 7);  // the flying vehicle is off: its speed is left alone

    r.controls->move_forward(false);
    r.controls->FlyControlsHandler();
    frames(1);
    EXPECT_EQ(r.kit->speed, 0);
    r.controls->move_forward(true);
    // move_forward only records the button; the kit still has its old speed until the controller's
    // next frame.
    EXPECT_EQ(r.kit->speed, 0);
    frames(1);
    EXPECT_EQ(r.kit->speed, 30);
    r.controls->move_forward(false);
    frames(1);
    EXPECT_EQ(r.kit->speed, 0);
}

TEST_F(FlightTest, AResultPanelCutsTheFlightControlsAsItCutsTheDriversOnes) {
    FlightRig r = rig("FlyingCarController");
    r.kit->useInput = true;
    r.controls->FlyControlsHandler();
    r.controls->move_forward(true);
    frames(1);
    ASSERT_EQ(r.kit->speed, 30);
    // The flag is static, so setting it here reaches the running mission without a pointer to its
    // manager.
    Vok52GAME_MANAGER::isGameFail = true;  // the win and the time-out stop the vehicle the same way
    frames(2);
    EXPECT_TRUE(flow->GameFail->activeSelf());
    EXPECT_EQ(r.kit->speed, 0);  // hovers where it is, MOVE still held
    EXPECT_FALSE(r.kit->useInput);
    // A fresh press after the result must not start the vehicle again either.
    r.controls->move_forward(true);
    frames(1);
    EXPECT_EQ(r.kit->speed, 0);
}

TEST_F(FlightTest, LeavingTheVehicleReturnsToTheGroundWithBothPanelsHidden) {
    FlightRig r = rig("FlyingCarController");
    r.controls->FlyControlsHandler();
    r.flying->setPosition({1, 9, 1});
    // Lands at the pose of the flight like the ground button does, but leaves the ground controls
    // hidden as well.
    r.controls->DisableAllFlyControls();
    EXPECT_FALSE(r.controls->isFly);
    EXPECT_TRUE(r.ground->activeSelf());
    expectNear(r.ground->position(), {1, 9, 1});
    expectActive(r.groundControls, {false, false});
    expectActive(r.flyControls, {false});
    EXPECT_TRUE(r.flyButton->activeSelf());

    r.controls->DisableAllControls();
    expectActive(r.ambulance, {false, false});
    expectActive(r.flyingAmbulance, {false, false});
    EXPECT_TRUE(r.ground->activeSelf());
}

TEST_F(FlightTest, InFamilyTwoTheTwinLandsAndTheMainControllerIsUntouched) {
    settings().setInt("PreMode", 2);
    FlightRig twin = rig("FlyingController2", "Twin");
    // The twin does not claim the shared instance, so the instance used below is this main
    // controller.
    FlightRig main = rig("FlyingCarController");
    static_cast<FlyingCarController*>(main.controls)->obj = static_cast<FlyingController2*>(twin.controls);
    // Both are put in the air first; otherwise a landing of the wrong one would go unnoticed.
    twin.controls->FlyControlsHandler();
    main.controls->FlyControlsHandler();

    // The call goes to the main controller, which in family 2 passes it to obj and leaves its own
    // vehicle flying.
    FlyingCarController::instance->DisableAllFlyControls();
    EXPECT_FALSE(twin.controls->isFly);
    EXPECT_TRUE(twin.ground->activeSelf());
    expectActive(twin.flyControls, {false});
    EXPECT_TRUE(main.controls->isFly);
    EXPECT_TRUE(main.flying->activeSelf());
    expectActive(main.flyControls, {true});
}

TEST_F(FlightTest, EnablingResetsTheModeWithoutTouchingObjects) {
    FlightRig r = rig("FlyingController2");
    r.controls->FlyControlsHandler();
    r.controls->setEnabled(false);
    r.controls->setEnabled(true);
    // After re-enabling, isFly can disagree with the scene: it says ground while the flying
    // vehicle is still the active one.
    EXPECT_FALSE(r.controls->isFly);
    EXPECT_TRUE(r.flying->activeSelf());
    EXPECT_FALSE(r.ground->activeSelf());
}

TEST_F(FlightTest, MissingPiecesAreNamedAndTheRestStillSwitches) {
    settings().setInt("PreMode", 2);
    FlightRig r = rig("FlyingCarController");
    r.controls->FlyButton = nullptr;
    // With an empty list even index 0 is out of range; this is logged and the switch goes on, as
    // the flying vehicle below shows.
    r.controls->FlyingAmbulance.clear();
    r.controls->FlyControlsHandler();
    EXPECT_TRUE(logged({"FlyingCarController", "Controls", "FlyButton is not set"}));
    EXPECT_TRUE(consoleHas("FlyingAmbulance[0] is past the list"));
    EXPECT_TRUE(r.flying->activeSelf());
    r.controls->DisableAllFlyControls();  // family 2 without a twin
    EXPECT_TRUE(logged({"FlyingCarController", "Controls", "obj is not set"}));
    // With no twin to pass the call to, the main controller does not land in its place; it logs
    // the gap and stays in flight.
    EXPECT_TRUE(r.controls->isFly);
}

}  // namespace nr::test
