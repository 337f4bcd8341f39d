/*
 * Plays the rescue zones through a mission: pick-up on foot, boarding the vehicle, parking and the
 * destination. Most tests call the trigger handlers directly with a chosen collider, then step
 * frames past the delayed steps (RoboPick, AnimalInCar, CTR, CarToRobot) and the two-second
 * parking ring. What a zone does depends on its object's name, on who enters and on the level,
 * with 10 as the first level above the story. The effects are read from the shared level manager,
 * the vehicle's body, the ring and the zones' own counters, so the order of entries within a test
 * matters.
 */
#include "../platform/CaseName.h"
#include "../platform/ConsoleMatch.h"
#include "MissionScene.h"

#include "mission/TriggerManager.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "transform/FlyingCarController.h"

namespace nr::test {

/// The mission scene with the rescue zones of the level being played: the pick-up "Cube3" under child 4,
/// the parking "Cube1" under child 1, the destination "Cube2" under child 2, and the boarding zone "CAR"
/// (the level manager's PickUpCarCollider) with its mini-map marker.
class TriggerTest : public MissionTest {
  protected:
    // The level is stored before the scene is built, and tags, colliders and zones are all added
    // before goLive, so the zones find a finished scene on their first frame. Tests that need an
    // extra object later must put it live themselves.
    void start(int clevels) {
        settings().setInt("Clevels", clevels);
        build();
        for (SceneObject* r : level->robots_player) {
            r->setTag("Player");
            r->addComponent<CharacterController>();
        }
        body = vehicle->addComponent<Rigidbody>();
        // The scene runs for many seconds in these tests; without this the vehicle would fall
        // during them.
        body->useGravity = false;
        car = vehicle->addComponent<BoxCollider>();
        // Carries no tag set here and is not the vehicle, so it stands for an entrant that the
        // zones must ignore.
        stranger = make("Crate")->addComponent<BoxCollider>();

        SceneObject* ringObject = make("ParkingRing", nullptr, false);
        ring = ringObject->addComponent<Image>();
        ring->filled = true;
        level->parkingImage = ring;

        lv = level->levels[size_t(clevels)];
        pickUpZone = zone("Cube3", lv->child(4));
        parkingZone = zone("Cube1", lv->child(1));
        destination = zone("Cube2", lv->child(2));
        // The boarding zone is recognised by this name, so the rename is what makes the pick-up
        // object act as one.
        pickUp->setName("CAR");
        boarding = pickUp->addComponent<TriggerManager>();
        SceneObject* markerObject = make("Marker", pickUp);
        marker = markerObject->addComponent<MiniMapMarker>();
        // Off at the start, so that a running marker later proves the pick-up step switched it on.
        marker->setEnabled(false);
        background = make("BackgroundCollider", nullptr, false);
        level->backgroundcollider = background;
        goLive();
    }

    TriggerManager* zone(const std::string& name, SceneObject* parent) {
        return make(name, parent)->addComponent<TriggerManager>();
    }
    // Looks up the active player on each call; its CharacterController serves as the collider that
    // enters a zone.
    Collider* robotCollider() const { return level->activePlayer->getComponent<CharacterController>(); }
    // Reads the child's own active flag in the played level: 1 is the parking, 2 the destination
    // and 4 the pick-up.
    bool shown(int child) const { return lv->child(child)->activeSelf(); }
    /// Only the destination's copy writes the ring, as while the vehicle drives to it.
    void onlyDestinationShown() {
        lv->child(4)->setActive(false);
        lv->child(2)->setActive(true);
        frames(1);
    }

    Rigidbody* body = nullptr;
    Collider* car = nullptr;
    Collider* stranger = nullptr;
    Image* ring = nullptr;
    SceneObject* lv = nullptr;
    SceneObject* background = nullptr;
    MiniMapMarker* marker = nullptr;
    TriggerManager* pickUpZone = nullptr;
    TriggerManager* parkingZone = nullptr;
    TriggerManager* destination = nullptr;
    TriggerManager* boarding = nullptr;
};

TEST_F(TriggerTest, StoryLevelRoadFromPickUpToWin) {
    // Stored progress equals the level being played, so the win must raise it from 3 to 4.
    settings().setInt("levels", 3);
    start(3);
    ASSERT_TRUE(shown(4));
    ASSERT_FALSE(pickUp->activeSelf());

    pickUpZone->onTriggerEnter(robotCollider());
    EXPECT_TRUE(level->fadePnnel->activeSelf());
    EXPECT_TRUE(body->isKinematic);
    // RoboPick must run between 2.4 and 2.6 seconds after the entry; until then the destination
    // stays hidden.
    runFor(2.4);
    EXPECT_FALSE(shown(2));
    runFor(0.2);  // RoboPick
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(3));
    EXPECT_FALSE(shown(4));
    EXPECT_TRUE(pickUp->activeSelf());
    EXPECT_TRUE(marker->running());
    EXPECT_TRUE(patients->stretcher->activeSelf());
    // The patient shown has the index of the played level, 3.
    EXPECT_TRUE(patients->animalPickByRobot[3]->activeSelf());
    runFor(2.5);  // 5.1 s after the entry
    EXPECT_FALSE(level->fadePnnel->activeSelf());
    EXPECT_FALSE(body->isKinematic);

    // Boarding hides its own zone at once, but the switch from robot to vehicle waits for
    // AnimalInCar under the fade.
    boarding->onTriggerEnter(robotCollider());
    EXPECT_FALSE(pickUp->activeSelf());
    EXPECT_TRUE(level->fadePnnel->activeSelf());
    runFor(2.6);  // AnimalInCar
    EXPECT_FALSE(level->activePlayer->activeSelf());
    EXPECT_FALSE(rig->activeSelf());
    EXPECT_FALSE(onFootHud->activeSelf());
    EXPECT_TRUE(level->dVC[1]->activeSelf());
    EXPECT_TRUE(level->dVC[2]->activeSelf());
    EXPECT_EQ(map->target, vehicle);
    EXPECT_TRUE(shown(2));

    destination->onTriggerEnter(car);
    EXPECT_TRUE(body->isKinematic);
    // Just over the two seconds the ring needs, so the win has been asked for by now.
    runFor(2.1);
    EXPECT_TRUE(flow->GameWin->activeSelf());
    EXPECT_EQ(settings().getInt("levels"), 4);
    EXPECT_EQ(destination->successCheck, 1);
    EXPECT_EQ(countLines(LogLevel::Error), 0u);
}

TEST_F(TriggerTest, RingFillsInTwoSecondsAndFallsBackWhenTheVehicleLeaves) {
    start(5);
    onlyDestinationShown();
    destination->onTriggerEnter(car);
    runFor(1.0);
    // One second of the two needed gives half a ring; the tolerance allows for frame rounding.
    EXPECT_NEAR(ring->fillAmount(), 0.5f, 0.01f);
    destination->onTriggerExit(car);
    EXPECT_TRUE(ring->object()->activeSelf());
    // The fill is read after one more frame, since the ring is brought up to date as frames run.
    frames(1);
    EXPECT_EQ(ring->fillAmount(), 0.0f);

    destination->onTriggerEnter(car);  // starts again from 0
    int framesToWin = 0;
    // The limit of 200 frames ends the loop if the win never comes; the count check below then
    // fails.
    while (!flow->GameWin->activeSelf() && framesToWin < 200) {
        frames(1);
        ++framesToWin;
    }
    EXPECT_NEAR(framesToWin, 120, 1);  // 2 s at 60 frames a second
    EXPECT_EQ(ring->fillAmount(), 1.0f);
    EXPECT_FALSE(ring->object()->activeSelf());
    EXPECT_EQ(destination->successCheck, 1);
}

// The vehicle leaving the parking bay before the ring is full stops the parking: the ring falls back and
// nothing of the hand-over happens.
TEST_F(TriggerTest, LeavingTheParkingBayEarlyStopsTheParking) {
    start(10);
    boarding->onTriggerEnter(robotCollider());  // above the story levels: by car first, showing the bay
    runFor(2.6);
    ASSERT_TRUE(shown(1));
    parkingZone->onTriggerEnter(car);
    runFor(1.0);
    EXPECT_NEAR(ring->fillAmount(), 0.5f, 0.01f);
    parkingZone->onTriggerExit(car);
    EXPECT_FALSE(parkingZone->checking);
    frames(1);
    EXPECT_EQ(ring->fillAmount(), 0.0f);
    // With the second already spent this is longer than a full ring takes, so a parking that had
    // gone on would show up in the counter.
    runFor(3);
    EXPECT_EQ(parkingZone->counter, 0);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(parkingZone->isInvoking("CarToRobot"));
}

TEST_F(TriggerTest, ASecondFullRingAsksForNoSecondWin) {
    start(5);
    onlyDestinationShown();
    destination->onTriggerEnter(car);
    runFor(2.1);
    ASSERT_TRUE(flow->GameWin->activeSelf());
    // Hidden by hand, so a second win would be seen to open it again.
    flow->GameWin->setActive(false);

    destination->onTriggerExit(car);
    frames(1);
    destination->onTriggerEnter(car);
    // 150 frames are 2.5 seconds, enough to fill the ring again. The stay events are sent by hand
    // because no physics contact stands behind these calls.
    for (int i = 0; i < 150; ++i) {
        destination->onTriggerStay(car);
        frames(1);
    }
    EXPECT_EQ(ring->fillAmount(), 1.0f);
    EXPECT_EQ(destination->successCheck, 1);
    EXPECT_FALSE(Vok52GAME_MANAGER::isGameOver);
    EXPECT_FALSE(flow->GameWin->activeSelf());
}

TEST_F(TriggerTest, RobotOnFootWinsAtTheDestinationWithoutTheRing) {
    start(4);
    onlyDestinationShown();
    destination->onTriggerEnter(robotCollider());
    // No frame has run since the entry: on foot the win comes within the handler itself. The
    // zone's own isGameOver stays false on this path.
    EXPECT_TRUE(flow->GameWin->activeSelf());
    EXPECT_EQ(destination->successCheck, 1);
    EXPECT_FALSE(destination->isGameOver);
}

TEST_F(TriggerTest, ParkingActsOnlyOnItsFirstFullRing) {
    start(10);
    SceneObject* flying = make("FlyingAmbulance", nullptr, false);
    auto* flight = make("FlightControls")->addComponent<FlyingCarController>();
    flight->MianGroundAmbulance = vehicle;
    flight->MianFlyingAmbulance = flying;
    // The scene is already live, so these two objects have to be put live separately before the
    // instance can be checked.
    scene().goLive({flying, flight->object()});
    frames(1);
    ASSERT_EQ(FlyingCarController::instance, flight);

    boarding->onTriggerEnter(robotCollider());  // first use above the story levels: by car
    runFor(2.6);
    ASSERT_TRUE(shown(1));
    ASSERT_FALSE(level->activePlayer->activeSelf());
    // Set so that the hand-over back to the robot can be seen to clear it.
    flight->isFly = true;

    parkingZone->onTriggerEnter(car);
    EXPECT_TRUE(parkingZone->checking);
    EXPECT_TRUE(body->isKinematic);
    runFor(2.1);
    // One completed parking leaves the counter at 2, and the repeat further down must leave it
    // there.
    EXPECT_EQ(parkingZone->counter, 2);
    EXPECT_FALSE(parkingZone->checking);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(level->fadePnnel->activeSelf());
    // CarToRobot follows about 2.5 seconds after the ring is full. It puts the robot at the
    // level's marked spot, shows the pick-up and takes the driving objects away.
    runFor(2.5);  // CarToRobot
    SceneObject* spot = lv->findChild("Robot Position");
    expectNear(level->activePlayer->localPosition(), spot->localPosition());
    EXPECT_NEAR(angleBetween(level->activePlayer->rotation(), spot->localRotation()), 0, 1e-3);
    EXPECT_TRUE(level->activePlayer->activeSelf());
    EXPECT_TRUE(rig->activeSelf());
    EXPECT_TRUE(shown(4));
    EXPECT_FALSE(level->dVC[1]->activeSelf());
    EXPECT_FALSE(level->dVC[2]->activeSelf());
    EXPECT_FALSE(flight->isFly);
    runFor(3);
    EXPECT_FALSE(level->fadePnnel->activeSelf());

    // The same zone shown again: a full ring does nothing more.
    lv->child(4)->setActive(false);
    lv->child(1)->setActive(true);
    // The driving state is restored by hand, because a second CarToRobot would hide this object
    // and show the robot, which the last checks would catch.
    level->dVC[1]->setActive(true);
    level->activePlayer->setActive(false);
    parkingZone->onTriggerEnter(car);
    // Covers the two seconds of the ring and the delay of about 2.5 seconds after it.
    runFor(5);
    EXPECT_EQ(parkingZone->counter, 2);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(level->fadePnnel->activeSelf());
    EXPECT_TRUE(level->dVC[1]->activeSelf());
    EXPECT_FALSE(level->activePlayer->activeSelf());
}

// One row: the level, how often the boarding zone is used, and how the last use must have boarded.
struct BoardingCase {
    int level;
    int uses;
    bool byCar;  // the last use boarded without the patient (CTR) rather than with it (AnimalInCar)
};

class Boarding : public TriggerTest, public ::testing::WithParamInterface<BoardingCase> {};

// Boarding with the patient shows the destination, boarding by car shows the parking. Level 9
// gives the destination on both uses; level 10 gives the parking first and the destination on the
// second.
TEST_P(Boarding, StoryLevelsAlwaysBoardWithThePatientLaterLevelsFirstByCar) {
    const BoardingCase& c = GetParam();
    start(c.level);
    for (int i = 0; i < c.uses; ++i) {
        // Both targets are hidden and the zone is shown again before each use, so the final state
        // comes from the last use alone.
        lv->child(1)->setActive(false);
        lv->child(2)->setActive(false);
        pickUp->setActive(true);
        boarding->onTriggerEnter(robotCollider());
        runFor(2.6);
    }
    // Stays at 1 after two uses as well, so it does not count boardings.
    EXPECT_EQ(boarding->roboDrivingCheck, 1);
    EXPECT_EQ(shown(1), c.byCar);
    EXPECT_EQ(shown(2), !c.byCar);
    EXPECT_TRUE(level->dVC[1]->activeSelf());
    EXPECT_EQ(map->target, vehicle);
}

INSTANTIATE_TEST_SUITE_P(Table, Boarding,
                         ::testing::Values(BoardingCase{0, 1, false}, BoardingCase{9, 1, false},
                                           BoardingCase{9, 2, false}, BoardingCase{10, 1, true},
                                           BoardingCase{10, 2, false}),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so level and use both
                             // go in: level 9 used twice becomes "Level9Use2".
                             return "Level" + caseNumber(info.param.level) + "Use" +
                                    caseNumber(info.param.uses);
                         });

// At level 0 the pick-up shows the destination and the background collider but leaves the boarding
// zone hidden, however long one waits. Only am_anim brings it, between 11.9 and 12.1 seconds after
// the call.
TEST_F(TriggerTest, LevelZeroBoardingStaysHiddenUntilTheAmbulanceSequenceShowsIt) {
    start(0);
    pickUpZone->onTriggerEnter(robotCollider());
    runFor(2.6);
    EXPECT_FALSE(pickUp->activeSelf());
    EXPECT_TRUE(background->activeSelf());
    EXPECT_TRUE(shown(2));
    runFor(5);
    EXPECT_FALSE(pickUp->activeSelf());

    level->am_anim();
    runFor(11.9);
    EXPECT_FALSE(pickUp->activeSelf());
    runFor(0.2);
    EXPECT_TRUE(pickUp->activeSelf());
}

// One row: a zone's object name, who enters it, and whether anything may happen.
struct EntryCase {
    const char* zone;
    const char* who;  // "robot", "vehicle" or "crate"
    bool reacts;
};

class Entry : public TriggerTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, EachZoneReactsOnlyToItsEntrants) {
    const EntryCase& c = GetParam();
    start(3);
    // Every zone is made active first, so a missing reaction comes from the name or the entrant
    // and not from a hidden zone.
    lv->child(1)->setActive(true);
    lv->child(2)->setActive(true);
    pickUp->setActive(true);
    frames(1);
    // "Cube9" is a name with no role; it is built only for its own rows and put live after the
    // rest of the scene.
    TriggerManager* z = std::string(c.zone) == "Cube9" ? zone("Cube9", nullptr) : nullptr;
    if (z) scene().goLive({z->object()});
    for (TriggerManager* t : {pickUpZone, parkingZone, destination, boarding})
        if (t->object()->name() == c.zone) z = t;
    // Stops a row whose zone name matches nothing before the pointer is used.
    ASSERT_NE(z, nullptr);
    std::string who = c.who;
    Collider* entrant = who == "robot" ? robotCollider() : who == "vehicle" ? car : stranger;
    z->onTriggerEnter(entrant);
    // Zones react in different ways: pick-up and boarding start the fade, parking sets checking,
    // and the destination freezes the vehicle or counts a success. No frame runs after the entry,
    // so just the immediate effects count.
    bool reacted = level->fadePnnel->activeSelf() || z->checking || z->isGameOver || z->successCheck > 0 ||
                   z->roboDrivingCheck > 0 || body->isKinematic;
    EXPECT_EQ(reacted, c.reacts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Entry,
    ::testing::Values(EntryCase{"Cube1", "vehicle", true}, EntryCase{"Cube1", "robot", false},
                      EntryCase{"Cube3", "robot", true}, EntryCase{"Cube3", "vehicle", false},
                      EntryCase{"Cube2", "vehicle", true}, EntryCase{"Cube2", "robot", true},
                      EntryCase{"Cube2", "crate", false}, EntryCase{"CAR", "robot", true},
                      EntryCase{"CAR", "vehicle", false}, EntryCase{"Cube9", "robot", false},
                      EntryCase{"Cube9", "vehicle", false}),
    [](const auto& info) { return std::string(info.param.zone) + "_" + info.param.who; });

// Here the engine's own physics must deliver the entry, where the other tests call the handler
// themselves.
TEST_F(TriggerTest, PhysicsContactsReachTheZones) {
    start(3);
    auto* box = pickUpZone->object()->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3{4, 4, 4};
    // The zone is moved away from the robot and given two frames, to prove that it stays quiet
    // until the robot is placed inside it.
    pickUpZone->object()->setPosition({300, 1, 40});
    frames(2);
    ASSERT_FALSE(level->fadePnnel->activeSelf());
    level->activePlayer->setPosition({300, 1, 40});
    frames(3);
    EXPECT_TRUE(level->fadePnnel->activeSelf());
    // The pending call is enough to show that the entry arrived; waiting for its effects is left
    // to the story test.
    EXPECT_TRUE(pickUpZone->isInvoking("RoboPick"));
}

// Builds the scene without start(), leaving out the ring, the rigid body, the marker and part of
// the robot list. Each gap must be logged with the zone's name and the missing item, and the
// remaining steps must still run.
TEST_F(TriggerTest, MissingSceneDataIsNamedAndSkipped) {
    settings().setInt("Clevels", 3);
    build();
    level->robots_player[0]->setTag("Player");
    CharacterController* robot = level->robots_player[0]->addComponent<CharacterController>();
    car = vehicle->addComponent<BoxCollider>();  // no Rigidbody
    level->robot.resize(1);                      // the rig and the on-foot objects are missing
    lv = level->levels[3];
    pickUpZone = zone("Cube3", lv->child(4));
    pickUp->setName("CAR");
    boarding = pickUp->addComponent<TriggerManager>();  // no mini-map marker
    goLive();
    // About 60 frames pass without a ring, yet the error may appear once and not on every frame.
    runFor(1);
    EXPECT_EQ(countLines(LogLevel::Error), 1u);  // the ring, named once
    EXPECT_TRUE(logged({"TriggerManager", "Cube3", "Vok52MyGameManager.parkingImage is not set"}));

    pickUpZone->onTriggerEnter(robot);
    EXPECT_TRUE(logged({"TriggerManager", "Cube3", "Vok52MyGameManager.dVC[0]", "carries no Rigidbody"}));
    // Passes the RoboPick delay: the missing marker is reported, and the boarding zone is still
    // shown for the next step.
    runFor(2.6);
    EXPECT_TRUE(logged({"TriggerManager", "Cube3", "PickUpCarCollider", "carries no MiniMapMarker"}));
    EXPECT_TRUE(pickUp->activeSelf());
    boarding->onTriggerEnter(robot);
    runFor(2.6);
    EXPECT_TRUE(logged({"TriggerManager", "CAR", "Vok52MyGameManager.robot[1] is past the list"}));
    EXPECT_TRUE(level->dVC[1]->activeSelf());  // the steps after the missing ones still run
    EXPECT_TRUE(shown(2));
}

}  // namespace nr::test
