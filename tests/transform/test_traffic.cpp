// Traffic on a small road grid: cars keep to the right-hand lane through straights and turns, stop behind
// what moves in their way and go on when it has gone, and are counted once switched off.

#include "../platform/EngineFixture.h"

#include "platform/gen/RoadGridGenerator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "transform/TrafficDriver.h"
#include "transform/TrafficSpawner.h"

#include <cmath>

namespace nr::test {
namespace {

// Two by two blocks of 56 m: avenues and streets at -70, 0 and 70.
constexpr const char* kGrid = R"({"objects": [
  {"name": "Roads", "components": [{"type": "RoadGridGenerator", "fields": {"columns": 2, "rows": 2,
    "blockSize": 56, "roadWidth": 14, "sidewalkWidth": 3, "parkingWidth": 2.5}}]},
  {"name": "Traffic", "components": [{"type": "TrafficSpawner", "fields": {"cars": ["#car"], "count": 0,
    "grid": "/Roads"}}]}],
 "templates": [{"name": "Car", "id": "car", "tag": "TrafficCar", "components": [
    {"type": "Rigidbody", "fields": {"isKinematic": true}},
    {"type": "BoxCollider", "fields": {"size": [1.9, 1.5, 4.4], "center": [0, 0.8, 0]}},
    {"type": "TrafficDriver", "fields": {"randomStart": false}}]}]})";

// Every test starts on empty roads, because the spawner in kGrid has a count of 0. Tests place
// cars through car(), step time and then read position, speed and the blocked flag. The grid
// pointer refers into the active scene and is fetched anew in SetUp after that scene has been
// replaced.
class TrafficTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        Registry::get().resetSharedFields();
        SceneLoad l = SceneFile::loadString(*engine, kGrid, "traffic.json");
        ASSERT_TRUE(l) << l.error;
        engine->replaceActiveScene(std::move(l.scene));
        frames(1);
        grid = scene().find("Roads")->getComponent<RoadGridGenerator>();
    }

    // Avenue and street pick a junction, direction 0 drives towards +z, and along is counted from
    // the junction's edge, not its centre. For car(1, 0, 0, 2) that gives z = -70 + 7 + 2 = -61,
    // with 7 as half the road width.
    TrafficDriver* car(int avenue, int street, int direction, float along) {
        SceneObject* c = Component::instantiate(scene().findTemplate("Car"));
        auto* d = c->getComponent<TrafficDriver>();
        // The template carries no grid, so it has to be set before startAt looks for the lane.
        d->grid = grid;
        EXPECT_TRUE(d->startAt(avenue, street, direction, along));
        return d;
    }

    /// Distance from p to the nearest road centre line, and whether p is near a junction.
    static float offCentre(Vec3 p, bool& nearJunction) {
        // Road centre lines lie 70 m apart, a 56 m block plus a 14 m road. An x of -67.75 divides
        // to -0.97, rounds to -1 and so belongs to the line at -70, which leaves an offset of
        // 2.25.
        auto nearest = [](float v) { return std::round(v / 70) * 70; };
        float dx = std::abs(p.x - nearest(p.x)), dz = std::abs(p.z - nearest(p.z));
        // A junction needs both distances to be small. The limit of 11 is half the road width plus
        // 4 m, which leaves room for a car that is still swinging into its lane.
        nearJunction = dx < 11 && dz < 11;
        // On a straight the larger distance only tells how far along the road the car is; the
        // smaller one is its offset from the centre line.
        return std::min(dx, dz);
    }

    RoadGridGenerator* grid = nullptr;
};

TEST_F(TrafficTest, CarsKeepToTheRightHandLaneThroughStraightsAndTurns) {
    TrafficDriver* d = car(0, 0, 0, 5);  // west avenue, northbound
    frames(1);
    // Half the road is 7 m, and 2.5 m of parking leaves a 4.5 m lane whose middle is 2.25 m from
    // the centre line. Northbound, the right-hand side is towards +x.
    EXPECT_NEAR(d->object()->position().x, -70 + 2.25f, 1e-3f);
    EXPECT_NEAR(d->object()->eulerAngles().y, 0, 1e-2f);
    int onLane = 0, turns = 0;
    Vec3 last = d->object()->position();
    for (int i = 0; i < 60 * 40; ++i) {
        frames(1);
        Vec3 p = d->object()->position();
        bool junction = false;
        float off = offCentre(p, junction);
        if (!junction) {
            EXPECT_NEAR(off, 2.25f, 0.05f) << "frame " << i << " at " << p.x << ", " << p.z;
            ++onLane;
        } else {
            ++turns;
        }
        // The outermost centre lines are at 70 and the road reaches 7 m further, so beyond 77 the
        // car would have left the road.
        EXPECT_LE(std::abs(p.x), 77.0f);
        EXPECT_LE(std::abs(p.z), 77.0f);
        last = p;
    }
    // These counts make sure that the lane check really ran and that junctions were reached in the
    // 2400 frames. turns counts frames near a junction, not separate turns.
    EXPECT_GT(onLane, 1000);
    EXPECT_GT(turns, 0);
    EXPECT_GT(d->currentSpeed, 0);
}

TEST_F(TrafficTest, ACarStopsBehindWhatMovesAndGoesOnWhenItHasGone) {
    TrafficDriver* d = car(1, 0, 0, 2);  // middle avenue, northbound, at z = -61
    SceneObject* block = scene().createObject("Stopped Van");
    block->setPosition({2.25f, 0, -35});
    // The Rigidbody is what makes the van something to stop for; the pole in the next test has
    // only a collider and is driven past.
    block->addComponent<Rigidbody>()->isKinematic = true;
    block->addComponent<BoxCollider>()->size = {2, 2, 4};
    runFor(6);
    EXPECT_TRUE(d->blocked);
    EXPECT_FLOAT_EQ(d->currentSpeed, 0);
    float front = d->object()->position().z + 2.4f;
    // The van is 4 m long and centred at -35, so its near face is at -37. The car has to stop
    // short of that, but no more than 10 m away.
    EXPECT_LT(front, -37.0f);
    EXPECT_GT(front, -47.0f);
    Component::destroy(block);
    runFor(2);
    EXPECT_FALSE(d->blocked);
    EXPECT_GT(d->currentSpeed, 3);
}

TEST_F(TrafficTest, StaticThingsInTheLaneAreLeftToTheLanes) {
    TrafficDriver* d = car(1, 0, 0, 2);
    SceneObject* pole = scene().createObject("Pole");
    pole->setPosition({2.25f, 0, -45});
    pole->addComponent<BoxCollider>()->size = {0.3f, 6, 0.3f};
    runFor(2);
    EXPECT_FALSE(d->blocked);
    // The pole stands at z = -45 in the car's own lane, so getting beyond it within 2 s from -61
    // means that the car did not brake for it.
    EXPECT_GT(d->object()->position().z, -45.0f);
}

TEST_F(TrafficTest, SwitchedOffCarsAreCountedAsWrecked) {
    TrafficDriver* a = car(0, 0, 0, 5);
    // The second car stays on, so a count of 1 at the end shows that only the switched-off one is
    // included.
    car(2, 2, 2, 5);
    frames(2);
    EXPECT_EQ(TrafficDriver::wreckedCount(), 0);
    a->object()->setActive(false);
    EXPECT_EQ(TrafficDriver::wreckedCount(), 1);
}

TEST_F(TrafficTest, TheSpawnerSpreadsItsCarsOverFreeLanes) {
    auto* spawner = scene().find("Traffic")->getComponent<TrafficSpawner>();
    spawner->count = 12;
    // The entry is a circle of 20 m round the origin, the middle junction, and the check below
    // measures the same distance over x and z.
    spawner->keepClear = {{0, 0, 20}};
    spawner->colors = {{1, 0, 0, 1}};
    // The scene came up with a count of 0, so start is called by hand, after the fields it reads
    // have been set.
    spawner->start();
    std::vector<SceneObject*> cars = spawner->object()->children();
    ASSERT_EQ(cars.size(), 12u);
    for (size_t i = 0; i < cars.size(); ++i) {
        Vec3 p = cars[i]->position();
        EXPECT_GE(std::hypot(p.x, p.z), 20.0f) << i;
        // Comparing with the earlier cars only covers each pair once, 66 pairs for 12 cars.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(distance(p, cars[j]->position()), spawner->spacing) << i << " " << j;
    }
}

}  // namespace
}  // namespace nr::test
