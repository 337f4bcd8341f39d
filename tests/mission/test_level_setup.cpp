/*
 * Checks what level start makes of the stored level number and the two garage selections: which
 * robot, vehicle model and level become active, where they stand, and what is logged when a value
 * or reference is bad. Selections are static and must be set before play, because level start
 * reads them as the scene goes live. Later tests call the level manager directly for the hand-over
 * to the vehicle, the camera switch and the timed ambulance sequence.
 */
#include "../platform/CaseName.h"
#include "MissionScene.h"

#include "frontend/Robot_Selected.h"
#include "frontend/Vehicleselect.h"

namespace nr::test {

// Expected positions, and which of the boarding zone and the level's fifth child is shown. Index 4
// is that fifth child.
struct LevelStartCase {
    int clevels;
    Vec3 robotAt;
    Vec3 vehicleAt;
    bool boardingZoneShown;
    bool child4Shown;
};

class LevelStart : public MissionTest, public ::testing::WithParamInterface<LevelStartCase> {};

// Two layouts are covered. Levels 0 and 9 put the robot on its named marker and the vehicle on
// child 1, so level 9 gives (900, 0, 10) and (906, 0, 0). Level 10 puts the robot on child 0 at
// (1003, 0, 0) and the vehicle on the car marker at (1000, 0, -10), with the boarding zone open
// from the start.
TEST_P(LevelStart, PlacesRobotAndVehicleByTheLevelsLayout) {
    const LevelStartCase& c = GetParam();
    // The two indices differ and neither is 0, so ignoring a selection or mixing them up would
    // activate the wrong object.
    Robot_Selected::c_no = 2;
    Vehicleselect::c_no = 1;
    play(c.clevels);

    EXPECT_EQ(level->currentLevel, c.clevels);
    SceneObject* robotObject = level->robots_player[2];
    EXPECT_EQ(level->activePlayer, robotObject);
    EXPECT_EQ(level->robot[0], robotObject);
    EXPECT_EQ(map->target, robotObject);
    expectNear(robotObject->position(), c.robotAt);
    expectNear(vehicle->position(), c.vehicleAt);
    EXPECT_TRUE(vehicle->activeSelf());
    EXPECT_EQ(pickUp->activeSelf(), c.boardingZoneShown);
    SceneObject* l = level->levels[size_t(c.clevels)];
    EXPECT_EQ(l->child(4)->activeSelf(), c.child4Shown);
    // Child 1 serves as a position here while still hidden; it is shown later, when control passes
    // to the vehicle.
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(l->child(k)->activeSelf()) << "child " << k;

    // Exactly one robot, one vehicle model and one level are live.
    EXPECT_EQ(activeCount(level->robots_player), 1);
    EXPECT_EQ(activeCount(level->Ambulance_Car), 1);
    EXPECT_TRUE(level->Ambulance_Car[1]->activeSelf());
    EXPECT_EQ(activeCount(level->levels), 1);
    EXPECT_TRUE(l->activeSelf());
    EXPECT_FALSE(level->dVC[1]->activeSelf());
    EXPECT_FALSE(level->dVC[2]->activeSelf());
    EXPECT_EQ(countLines(LogLevel::Error) + countLines(LogLevel::Warning), 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStart,
                         ::testing::Values(LevelStartCase{0, robotStart(0), child1(0), false, true},
                                           LevelStartCase{9, robotStart(9), child1(9), false, true},
                                           LevelStartCase{10, child0(10), carStart(10), true, false}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.clevels); });

TEST_F(MissionTest, FirstLayoutTakesTheRotationOfTheStartMarkers) {
    play(3);
    EXPECT_NEAR(level->activePlayer->eulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(vehicle->eulerAngles().y, 180, 1e-3);
}

// Uses build and goLive instead of play, because play would write the key whose absence is being
// tested.
TEST_F(MissionTest, MissingClevelsSetsUpLevelZero) {
    build();
    goLive();
    EXPECT_EQ(level->currentLevel, 0);
    EXPECT_TRUE(level->levels[0]->activeSelf());
}

struct ClampCase {
    int stored;
    int expectedLevel;
};

class StoredLevelClamp : public MissionTest, public ::testing::WithParamInterface<ClampCase> {};

// With eleven levels the valid range is 0 to 10, so 42 becomes 10 and -3 becomes 0.
TEST_P(StoredLevelClamp, ClampsIntoTheLevelListWithOneWarning) {
    play(GetParam().stored);
    EXPECT_EQ(level->currentLevel, GetParam().expectedLevel);
    EXPECT_EQ(activeCount(level->levels), 1);
    EXPECT_TRUE(level->levels[size_t(GetParam().expectedLevel)]->activeSelf());
    // The clock uses the same clamped entry; each list that needed it warns once.
    EXPECT_EQ(timer->PT, 120);
    EXPECT_GE(countLines(LogLevel::Warning), 1u);
    EXPECT_TRUE(consoleHas("\"Clevels\" " + std::to_string(GetParam().stored) + " is outside levels"));
    EXPECT_EQ(countLines(LogLevel::Error), 0u);
}

// Test names may not contain a minus sign, which std::to_string would produce for -3; caseNumber
// is used instead.
INSTANTIATE_TEST_SUITE_P(BadClevels, StoredLevelClamp, ::testing::Values(ClampCase{42, 10}, ClampCase{-3, 0}),
                         [](const auto& info) { return "Stored" + caseNumber(info.param.stored); });

// Four robots and three vehicle models: 7 falls back to index 3 and -1 to index 0, with one
// warning for each.
TEST_F(MissionTest, SelectionIndicesPastTheGaragesClampWithAWarning) {
    Robot_Selected::c_no = 7;
    Vehicleselect::c_no = -1;
    play(0);
    EXPECT_EQ(level->activePlayer, level->robots_player[3]);
    EXPECT_TRUE(level->Ambulance_Car[0]->activeSelf());
    EXPECT_EQ(countLines(LogLevel::Warning), 2u);
    EXPECT_TRUE(consoleHas("Robot_Selected.c_no 7 is outside robots_player (4 elements); using 3"));
}

TEST_F(MissionTest, MissingStartMarkerIsReportedAndTheRestOfLevelStartRuns) {
    settings().setInt("Clevels", 2);
    build();
    // Renaming after build and before goLive makes the lookup by name fail while the object and
    // the child order stay as they were.
    level->levels[2]->findChild("Robot Position")->setName("Elsewhere");
    goLive();
    EXPECT_EQ(countLines(LogLevel::Error), 1u);
    EXPECT_TRUE(consoleHas("levels[2] (Level2) has no child named \"Robot Position\""));
    // With no marker to copy from, the robot keeps the origin it was built at, while the vehicle
    // still moves to (206, 0, 0).
    expectNear(level->activePlayer->position(), {0, 0, 0});
    expectNear(vehicle->position(), child1(2));
    EXPECT_TRUE(level->levels[2]->child(4)->activeSelf());
    EXPECT_TRUE(vehicle->activeSelf());
}

TEST_F(MissionTest, EmptyListsAndMissingReferencesNeverCrash) {
    build();
    // The lists are emptied before level start runs, so both the start and the later calls meet
    // the gaps. dVC is left whole, which is why its HUD can still be checked at the end.
    level->robots_player.clear();
    level->robot.clear();
    level->levels.clear();
    level->miniMap = nullptr;
    level->PickUpCarCollider = nullptr;
    goLive();
    EXPECT_GE(countLines(LogLevel::Error), 4u);
    EXPECT_TRUE(consoleHas("Vok52MyGameManager on 'GameManager': levels[0] is past the list (0 elements)"));
    EXPECT_TRUE(vehicle->activeSelf());
    level->ControllSwitchToDvc();
    level->am_anim();
    // Long enough to pass the last step of the ambulance sequence at 12 seconds, so every delayed
    // step also runs with references missing.
    runFor(13);
    EXPECT_TRUE(level->dVC[1]->activeSelf());
}

TEST_F(MissionTest, ControlPassesToTheVehicle) {
    play(4);
    level->ControllSwitchToDvc();
    EXPECT_TRUE(level->dVC[1]->activeSelf());
    EXPECT_TRUE(level->dVC[2]->activeSelf());
    EXPECT_FALSE(level->robots_player[0]->activeSelf());
    EXPECT_FALSE(rig->activeSelf());
    EXPECT_FALSE(onFootHud->activeSelf());
    // The extra object stays on, unlike the rig and the HUD beside it in the robot list; the
    // ambulance sequence is what hides it later.
    EXPECT_TRUE(extra->activeSelf());
    EXPECT_TRUE(level->levels[4]->child(1)->activeSelf());
    EXPECT_EQ(map->target, vehicle);
}

TEST_F(MissionTest, CameraSwitchingTogglesOrbitAndFollow) {
    play(0);
    // Both cameras sit on the same rig, so each switch is checked for turning one off as well as
    // turning the other on.
    level->CameraSwitchingtoTrailCam();
    EXPECT_FALSE(orbit->enabled());
    EXPECT_TRUE(follow->enabled());
    level->CameraSwitching();
    EXPECT_TRUE(orbit->enabled());
    EXPECT_FALSE(follow->enabled());
}

TEST_F(MissionTest, AmbulanceSequenceFadesFromFiveAndAHalfToEightAndShowsBoardingAtTwelve) {
    play(0);
    // Shows the stretcher and the first patient, so that the sequence has something to hide at 8
    // seconds.
    patients->PickAnimals();
    // On level 0 the boarding zone starts closed, so its appearance at 12 seconds must come from
    // the sequence.
    ASSERT_FALSE(pickUp->activeSelf());
    level->am_anim();
    EXPECT_EQ(ambulance->currentState(), "am1");

    // State expected at a time counted from am_anim. The samples sit 0.1 seconds either side of
    // the steps at 5.5, 8 and 12 seconds.
    struct Sample {
        double at;
        bool fade, boarding, stretcher, rigShown, extraShown;
        const char* state;
    };
    // The camera rig starts hidden here so that its return at 12 s shows.
    const Sample samples[] = {
        {5.4, false, false, true, false, true, "am1"},  {5.6, true, false, true, false, true, "am1"},
        {7.9, true, false, true, false, true, "am1"},   {8.1, false, false, false, false, true, "am"},
        {11.9, false, false, false, false, true, "am"}, {12.1, false, true, false, true, false, "am"},
    };
    rig->setActive(false);
    double now = 0;
    for (const Sample& s : samples) {
        // Times in the table are absolute, so just the difference is run: from 5.4 to 5.6 that is
        // 0.2 seconds.
        runFor(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(level->fadePnnel->activeSelf(), s.fade);
        EXPECT_EQ(pickUp->activeSelf(), s.boarding);
        EXPECT_EQ(patients->stretcher->activeSelf(), s.stretcher);
        EXPECT_EQ(patients->animalPickByRobot[0]->activeSelf(), s.stretcher);
        EXPECT_EQ(rig->activeSelf(), s.rigShown);
        EXPECT_EQ(extra->activeSelf(), s.extraShown);
        EXPECT_EQ(ambulance->currentState(), s.state);
    }
}

// 5 seconds run, 10 pass at time scale 0, and 1 more runs, so the sequence stands at 6 seconds,
// inside the fade from 5.5 to 8. Had the pause counted, it would stand at 16 with the fade already
// over, and the last check would fail.
TEST_F(MissionTest, AmbulanceSequenceStandsStillWhilePaused) {
    play(0);
    level->am_anim();
    runFor(5);
    engine->time().setTimeScale(0);
    runFor(10);
    EXPECT_FALSE(level->fadePnnel->activeSelf());
    engine->time().setTimeScale(1);
    runFor(1);
    EXPECT_TRUE(level->fadePnnel->activeSelf());
}

}  // namespace nr::test
