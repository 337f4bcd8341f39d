// Getting into a parked vehicle at its station and the garage's return zone: the door animations, the
// hand-over of view and controls, the reset to the parking spots and its 1 s release, and what refuses to
// crash.

#include "../platform/ConsoleMatch.h"
#include "../platform/PhysicsFixture.h"

#include "combat/GameSetup.h"
#include "mission/ontrigg.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "transform/EnteringCar.h"
#include "transform/changecar.h"

#include <map>
#include <string>

namespace nr::test {
namespace {

// Covers both ends of a ride: the garage zone that takes the vehicles back and the stations where
// the robot gets in. This fixture builds the garage in code, moves a tagged body into the zone and
// runs time past its two delays. BoardingTest, further down, loads a scene of two stations, moves
// the robot onto a pad and calls the boarding methods by hand. Both changes of view and controls
// consist of switching objects on and off, so most checks read activeSelf.
class GarageResetTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Registry::get().resetSharedFields();
        console().setEcho(false);
        // The record is emptied so that logged() finds only lines written by the current test.
        console().clearRecord();
    }
    void TearDown() override {
        PhysicsTest::TearDown();
        // The console outlives the test, so its echo is turned back on for the tests that follow,
        // after the base class has finished its own tear-down quietly.
        console().setEcho(true);
    }

    SceneObject* obj(const std::string& name, bool active = true) {
        SceneObject* o = scene().createObject(name);
        o->setActive(active);
        // The map gives access to hidden objects as well. A second object of the same name would
        // take the first one's place in it.
        objects[name] = o;
        return o;
    }
    SceneObject* vehicle(const std::string& name, Vec3 at) {
        SceneObject* v = obj(name);
        v->setPosition(at);
        body(v, false);
        box(v, {2, 1, 4});
        return v;
    }

    /// The garage of the family level, its zone at the origin: vehicles away from their spots, the robot
    /// hidden and the bike's camera and controls on, as after a ride.
    changecar* garage() {
        auto* zone = obj("Zone")->addComponent<changecar>();
        box(objects["Zone"], {6, 3, 8}, true);
        zone->origamb = vehicle("origamb", {100, 0, 0});
        zone->origcar = vehicle("origcar", {120, 0, 0});
        // The vehicles stand well outside the zone, which is 6 by 8 m at the origin, so none of
        // them touches it before the test body does.
        zone->origbike = vehicle("origbike", {20, 0, 30});
        zone->firecar = vehicle("firecar", {140, 0, 0});
        zone->robot = obj("robot", false);
        // This array holds the addresses of the zone's own fields, so the loop below can create an
        // object and store it in the field in one step. Field and name are matched by position
        // only: an entry added to one list needs its partner at the same place in the other.
        SceneObject** shownBefore[] = {&zone->dummyamb,     &zone->dummycar, &zone->dummybike,
                                       &zone->dummyfirecar, &zone->bikecam,  &zone->bikecanvas,
                                       &zone->flybike,      &zone->flyui2,   &zone->flyui3,
                                       &zone->flighcam,     &zone->flightui, &zone->changecar1};
        const char* shownNames[] = {"dummyamb", "dummycar",   "dummybike", "dummyfirecar",
                                    "bikecam",  "bikecanvas", "flybike",   "flyui2",
                                    "flyui3",   "flighcam",   "flightui",  "changecar1"};
        for (size_t i = 0; i < std::size(shownBefore); ++i) *shownBefore[i] = obj(shownNames[i]);
        // These start hidden and the group above starts shown, so the reset has to change an
        // object's state before a check for the opposite can pass.
        SceneObject** hiddenBefore[] = {&zone->maincam,           &zone->maincanvas,  &zone->ambcam,
                                        &zone->ambcanvas,         &zone->sportcam,    &zone->sportcanvas,
                                        &zone->emptypannel,       &zone->carparticle, &zone->bikeparticle,
                                        &zone->ambulanceparticle, &zone->firecanvas,  &zone->firecamera,
                                        &zone->fireparticle};
        const char* hiddenNames[] = {"maincam",      "maincanvas",        "ambcam",      "ambcanvas",
                                     "sportcam",     "sportcanvas",       "emptypannel", "carparticle",
                                     "bikeparticle", "ambulanceparticle", "firecanvas",  "firecamera",
                                     "fireparticle"};
        for (size_t i = 0; i < std::size(hiddenBefore); ++i) *hiddenBefore[i] = obj(hiddenNames[i], false);
        // The zone gets its first frame only after all its fields are filled.
        frames(1);
        return zone;
    }

    /// A body tagged `tag` driven into the zone.
    void enter(const char* tag) {
        SceneObject* o = make(tag, {0, 30, 0});
        o->setTag(tag);
        // A kinematic body does not fall, so it stays 30 m up until the test moves it.
        body(o, false)->isKinematic = true;
        box(o, {1, 1, 1});
        // The frame spent outside makes the following move a real entry into the zone, and the two
        // frames after the move let the contact be noticed.
        frames(1);
        o->setPosition({0, 1, 0});
        frames(2);
    }

    bool frozen(const char* name) { return objects[name]->getComponent<Rigidbody>()->isKinematic; }
    void expectSpot(const char* name, const changecar::Spot& spot) {
        SceneObject* o = objects[name];
        EXPECT_LT(distance(o->position(), spot.position), 1e-3f) << name;
        // Spot headings may be negative while eulerAngles is compared in the range 0 to 360. A
        // heading of -90 becomes 630 and then 270; adding 720 covers headings down to -720.
        float heading = std::fmod(spot.heading + 720.0f, 360.0f);
        EXPECT_NEAR(o->eulerAngles().y, heading, 1e-2f) << name;
    }

    std::map<std::string, SceneObject*> objects;
};

TEST_F(GarageResetTest, OnlyThePlayerStartsTheReset) {
    changecar* zone = garage();
    enter("TrafficCar");
    // Five seconds are longer than the 3.5 s and 1 s of a full reset, so a reset started by
    // mistake would have run to its end.
    frames(300);
    EXPECT_FALSE(objects["emptypannel"]->activeSelf());
    EXPECT_FALSE(frozen("origbike"));
    EXPECT_FALSE(zone->isInvoking("till"));
    EXPECT_NEAR(objects["origbike"]->position().x, 20, 1e-3f);
}

TEST_F(GarageResetTest, TheResetFreezesParksEverythingAndReleasesASecondLater) {
    garage();
    enter("Player");
    // The panel, the display vehicles and the freeze change with the contact itself, before either
    // delay has passed.
    EXPECT_TRUE(objects["emptypannel"]->activeSelf());
    for (const char* d : {"dummyamb", "dummycar", "dummybike", "dummyfirecar"})
        EXPECT_FALSE(objects[d]->activeSelf());
    for (const char* v : {"origamb", "origcar", "origbike", "firecar"}) EXPECT_TRUE(frozen(v)) << v;

    // Together with the two frames in enter this stops just short of the 3.5 s, and the next 0.2 s
    // step over it.
    runFor(3.4);
    EXPECT_FALSE(objects["robot"]->activeSelf());
    runFor(0.2);  // till: 3.5 s after the contact
    EXPECT_TRUE(objects["robot"]->activeSelf());
    // The expected poses come from changecar's own constants, so moving a parking spot needs no
    // change here.
    expectSpot("origamb", changecar::kAmbulance);
    expectSpot("origcar", changecar::kCar);
    expectSpot("origbike", changecar::kBike);
    expectSpot("firecar", changecar::kFireEngine);
    expectSpot("robot", changecar::kRobot);
    for (const char* on : {"maincam", "maincanvas", "carparticle", "bikeparticle", "ambulanceparticle",
                           "fireparticle", "emptypannel"})
        EXPECT_TRUE(objects[on]->activeSelf()) << on;
    for (const char* off : {"bikecam", "bikecanvas", "ambcam", "ambcanvas", "sportcam", "sportcanvas",
                            "firecanvas", "firecamera", "changecar1", "flighcam", "flightui", "flybike",
                            "flyui2", "flyui3", "dummyamb", "dummybike"})
        EXPECT_FALSE(objects[off]->activeSelf()) << off;

    // About 4.4 s after the contact the vehicles are parked but still frozen; the release is due
    // at 4.5 s and is checked at about 4.7 s.
    runFor(0.8);
    for (const char* v : {"origamb", "origcar", "origbike", "firecar"}) EXPECT_TRUE(frozen(v)) << v;
    runFor(0.3);  // iskin: 1 s after till
    for (const char* v : {"origamb", "origcar", "origbike", "firecar"}) EXPECT_FALSE(frozen(v)) << v;
}

TEST_F(GarageResetTest, AMissingVehicleIsNamedAndTheRestIsPutBack) {
    changecar* zone = garage();
    // The reference is cleared after garage() has run its frame, so the zone meets the gap during
    // the reset and not while it is being set up.
    zone->firecar = nullptr;
    enter("Player");
    runFor(4.8);
    EXPECT_TRUE(logged({"changecar", "firecar"}));
    // The bike has to be both parked and released, which shows that the missing fire engine stops
    // neither of the two timed steps.
    expectSpot("origbike", changecar::kBike);
    EXPECT_FALSE(frozen("origbike"));
}

// --- getting in
// ---------------------------------------------------------------------------------------------

constexpr const char* kStations = R"({"objects": [
  {"name": "Set-up", "components": [{"type": "GameSetup", "fields": {"coinsss": "/Coins"}}]},
  {"name": "Coins", "active": false},
  {"name": "Robot", "tag": "Player", "position": [0, 10, 0], "components": [
    {"type": "CharacterController", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}}]},
  {"name": "Robot Camera"}, {"name": "On Foot"},
  {"name": "Bike", "children": [{"name": "Stand", "components": [{"type": "Animator", "fields": {"controller": {
    "states": [{"name": "Down"}, {"name": "dooropen"}, {"name": "DoorClose"}]}}}]}]},
  {"name": "Car", "children": [{"name": "Door", "components": [{"type": "Animator", "fields": {"controller": {
    "states": [{"name": "Closed"}, {"name": "dooropen"}, {"name": "DoorClose"}]}}}]}]},
  {"name": "Bike Camera", "active": false}, {"name": "Bike HUD", "active": false},
  {"name": "Car Camera", "active": false}, {"name": "Car HUD", "active": false},
  {"name": "Bike Display"}, {"name": "Car Display"},
  {"name": "Bike Pad", "position": [-20, 0, 0], "children": [{"name": "Station", "components": [
    {"type": "ontrigg", "fields": {"bikecam": "/Bike Camera", "bikecanvas": "/Bike HUD", "maincam": "/Robot Camera",
      "maincanvas": "/On Foot", "robot": "/Robot", "dummy": "/Bike Display", "collider": "/Bike Pad",
      "door": "/Bike Boarding", "CarDoor": "/Bike/Stand"}},
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0]}}]}]},
  {"name": "Car Pad", "position": [20, 0, 0], "children": [{"name": "Station", "components": [
    {"type": "ontrigg", "fields": {"bikecam": "/Car Camera", "bikecanvas": "/Car HUD", "maincam": "/Robot Camera",
      "maincanvas": "/On Foot", "robot": "/Robot", "dummy": "/Car Display", "collider": "/Car Pad",
      "door": "/Car Boarding", "CarDoor": "/Car/Door"}},
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0]}}]}]},
  {"name": "Bike Boarding", "active": false, "components": [{"type": "EnteringCar"}]},
  {"name": "Car Boarding", "active": false, "components": [{"type": "EnteringCar"}]}]})";

// Loads two complete stations side by side, so each test can check that using one leaves the
// other's camera, display and door alone. The stations report to a single GameSetup, and the
// boarding objects carry no references of their own in the scene.
class BoardingTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        Registry::get().resetSharedFields();
        SceneLoad l = SceneFile::loadString(*engine, kStations, "stations.json");
        ASSERT_TRUE(l) << l.error;
        engine->replaceActiveScene(std::move(l.scene));
        frames(2);
    }
    // The lookup has to include inactive objects, since the cameras, panels and boarding objects
    // start switched off and the robot ends that way.
    SceneObject* at(const char* name) { return scene().find(name, true); }
    std::string doorState(const char* vehicle) {
        return at(vehicle)->getComponentInChildren<Animator>(true)->currentState();
    }
    void walkTo(const char* pad) {
        // The station's trigger is a 2 m cube resting on the pad's origin, so a robot placed at
        // the pad stands inside it. It starts 10 m up between the pads, which are 20 m to either
        // side, and so touches neither.
        at("Robot")->setPosition(at(pad)->position());
        frames(2);
    }
};

TEST_F(BoardingTest, TheStationLastEnteredOpensItsDoorAndHandsOverItsVehicle) {
    // The car's station started last; the robot walks to the bike's.
    walkTo("Bike Pad");
    // MyDoor is one shared slot, so entering the bike's station has to replace whatever a station
    // put there before.
    EXPECT_EQ(GameSetup::ins->MyDoor, at("Stand"));
    EXPECT_TRUE(at("Bike Boarding")->activeSelf());
    // The pad is the parent of the station, so switching it off takes the station's trigger out of
    // the scene too.
    EXPECT_FALSE(at("Bike Pad")->activeSelf());
    EXPECT_FALSE(at("On Foot")->activeSelf());

    auto* boarding = at("Bike Boarding")->getComponent<EnteringCar>();
    boarding->OpenCar();
    // The animator needs a frame to move to the state it was asked to play.
    frames(1);
    EXPECT_EQ(doorState("Bike"), "dooropen");
    boarding->CloseCar();
    frames(1);
    EXPECT_EQ(doorState("Bike"), "DoorClose");
    // The car's animator has states of the same names, so it would have moved if the door had come
    // from the wrong station.
    EXPECT_EQ(doorState("Car"), "Closed");

    // waitt hands everything over within the call, so the checks follow without a frame in
    // between.
    boarding->waitt();
    EXPECT_FALSE(at("Robot Camera")->activeSelf());
    EXPECT_TRUE(at("Bike Camera")->activeSelf());
    EXPECT_TRUE(at("Bike HUD")->activeSelf());
    EXPECT_FALSE(at("Car Camera")->activeSelf());
    EXPECT_FALSE(at("Robot")->activeSelf());
    EXPECT_FALSE(at("Bike Display")->activeSelf());
    // Only the display of the vehicle that was taken disappears; the car's stays for a later
    // visit.
    EXPECT_TRUE(at("Car Display")->activeSelf());
    EXPECT_FALSE(at("Bike Boarding")->activeSelf());
    EXPECT_TRUE(at("Coins")->activeSelf());
}

TEST_F(BoardingTest, AStationWithoutADoorIsNamedAndNothingPlays) {
    // Both stations have a child named "Station", so the search starts at the car's pad to get the
    // right one.
    at("Car Pad")->findChild("Station")->getComponent<ontrigg>()->CarDoor = nullptr;
    walkTo("Car Pad");
    auto* boarding = at("Car Boarding")->getComponent<EnteringCar>();
    // With no door to play, both calls have to return normally and leave the car's animator in its
    // first state.
    boarding->OpenCar();
    boarding->CloseCar();
    EXPECT_TRUE(logged({"MyDoor"}));
    EXPECT_EQ(doorState("Car"), "Closed");
    boarding->waitt();
    EXPECT_TRUE(at("Car Camera")->activeSelf()) << "the hand-over does not need the door";
}

}  // namespace
}  // namespace nr::test
