// The ray-cast vehicle on a flat floor: driver control, rolling out, teleports, wheel poses.
#include "EngineFixture.h"

#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/kits/EngineSound.h"
#include "platform/kits/FlightSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/services/Console.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nr::test {

class VehicleTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* floor = scene().createObject("Road");
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = Vec3{2000, 1, 2000};

        car = scene().createDetached("CAR");
        car->setPosition({0, 1, 0});
        car->addComponent<BoxCollider>()->size = Vec3{2, 1, 4};
        body = car->addComponent<Rigidbody>();
        body->mass = 1500;
        vc = car->addComponent<VehicleController>();
        const Vec3 spots[] = {
            {-0.9f, -0.4f, 1.4f}, {0.9f, -0.4f, 1.4f}, {-0.9f, -0.4f, -1.4f}, {0.9f, -0.4f, -1.4f}};
        for (Vec3 p : spots) {
            SceneObject* w = scene().createDetached("Wheel", car);
            w->setLocalPosition(p);
            vc->wheels.push_back(w);
        }
        scene().goLive({car});
        runFor(1);  // settle on the springs
    }
    Input& input() { return engine->input(); }
    /// Over the road: at rest the springs leave the body a step's worth of gravity in vertical velocity.
    float speed() const {
        Vec3 v = body->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }

    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vc = nullptr;
};

TEST_F(VehicleTest, SettlesOnItsWheels) {
    EXPECT_EQ(vc->wheelsOnGround, 4);
    EXPECT_LT(speed(), 0.05f);
    EXPECT_GT(car->up().y, 0.999f);
    for (SceneObject* w : vc->wheels) EXPECT_NEAR(w->position().y, vc->wheelRadius, 0.05f);  // on the road
}

TEST_F(VehicleTest, MovesForwardUnderInputOnlyWhileDriverControlIsOn) {
    input().hold("Vertical", 1);
    runFor(2);
    EXPECT_LT(std::abs(car->position().z), 0.05f);  // switch off: the throttle is ignored

    vc->driverControl = true;
    runFor(2);
    EXPECT_GT(car->position().z, 4.0f);
    EXPECT_GT(vc->forwardSpeed, 4.0f);
    EXPECT_LT(std::abs(car->position().x), 0.2f);
    EXPECT_GT(car->up().y, 0.98f);
    runFor(10);
    EXPECT_LE(vc->forwardSpeed, vc->maxSpeed * 1.06f);
}

// The hum idles at a standstill, rises towards its top as the car speeds up and falls back when it stops.
TEST_F(VehicleTest, EngineHumFollowsTheSpeed) {
    SceneObject* o = scene().createObject("Engine");
    auto* src = o->addComponent<AudioSource>();
    src->loop = true;
    auto* hum = o->addComponent<EngineSound>();
    hum->vehicle = vc;
    runFor(0.5);
    EXPECT_NEAR(src->pitch, hum->idlePitch, 0.02f);
    EXPECT_NEAR(src->volume, hum->idleVolume, 0.02f);

    vc->driverControl = true;
    input().hold("Vertical", 1);
    runFor(8);
    const float share = vc->forwardSpeed / vc->maxSpeed;
    EXPECT_GT(share, 0.5f);
    EXPECT_NEAR(hum->level(), share, 0.1f);
    EXPECT_GT(src->pitch, hum->idlePitch + (hum->topPitch - hum->idlePitch) * 0.4f);
    EXPECT_LE(src->pitch, hum->topPitch + 1e-4f);

    input().release("Vertical");
    vc->driverControl = false;
    runFor(15);
    EXPECT_NEAR(src->pitch, hum->idlePitch, 0.05f);
}

TEST_F(VehicleTest, RollsToAStopWhenDriverControlGoesOff) {
    vc->driverControl = true;
    input().hold("Vertical", 1);
    runFor(3);
    ASSERT_GT(vc->forwardSpeed, 5.0f);
    vc->driverControl = false;  // input still held
    runFor(2);
    EXPECT_GT(vc->forwardSpeed, 0.5f);  // rolls on for a while, no emergency stop
    runFor(15);
    EXPECT_LT(speed(), 0.1f);
    Vec3 stopped = car->position();
    runFor(2);
    EXPECT_LT(distance(car->position(), stopped), 0.02f);
}

TEST_F(VehicleTest, SteeringTurnsItAndItStaysOnItsWheels) {
    vc->driverControl = true;
    input().hold("Vertical", 1);
    input().hold("Horizontal", 1);
    runFor(6);
    EXPECT_GT(vc->steerAngle, 0.0f);
    float turned = std::abs(angleBetween(car->rotation(), Quat::identity()));
    EXPECT_GT(turned, 45.0f);
    EXPECT_GT(car->up().y, 0.9f);  // full lock at speed does not flip it
    EXPECT_GE(vc->wheelsOnGround, 3);
}

TEST_F(VehicleTest, SteeredIntoAWallItSlidesAlongInsteadOfSticking) {
    // A corner cut too early: full lock into the side of a building. The body's low friction lets the
    // car scrape along the wall under power, where it used to stand stuck against it.
    SceneObject* wall = scene().createObject("Building");
    wall->setPosition({6, 2, 60});
    wall->addComponent<BoxCollider>()->size = Vec3{2, 4, 100};
    vc->driverControl = true;
    input().hold("Vertical", 1);
    runFor(2);
    input().hold("Horizontal", 1);
    runFor(2);
    const float z = car->position().z;
    runFor(1);
    EXPECT_GT(car->position().z - z, 1) << "still going along the wall";
    EXPECT_LT(car->position().x, 4.5f) << "not into it";
    EXPECT_GT(car->up().y, 0.95f);
}

TEST_F(VehicleTest, TeleportLeavesItStandingStill) {
    vc->driverControl = true;
    input().hold("Vertical", 1);
    runFor(3);
    ASSERT_GT(speed(), 5.0f);
    input().release("Vertical");
    car->setPositionAndRotation({840, 1, -820}, Quat::euler(0, -180, 0));  // far from where it was
    runFor(1.5);
    EXPECT_LT(speed(), 0.1f);
    EXPECT_LT(distance(car->position(), {840, car->position().y, -820}), 0.1f);
    EXPECT_TRUE(car->position().finite());
    EXPECT_GT(car->up().y, 0.999f);
    EXPECT_EQ(vc->wheelsOnGround, 4);
}

TEST_F(VehicleTest, WheelMeshesFollowTheWheels) {
    vc->driverControl = true;
    input().hold("Vertical", 1);
    input().hold("Horizontal", -1);
    runFor(0.5);
    SceneObject* frontLeft = vc->wheels[0];
    SceneObject* rearLeft = vc->wheels[2];
    Vec3 p;
    Quat q;
    ASSERT_TRUE(vc->wheelPose(0, p, q));
    EXPECT_LT(distance(frontLeft->position(), p), 1e-4f);
    EXPECT_LT(distance(frontLeft->position(), car->transformPoint({-0.9f, -0.4f, 1.4f})), 0.3f);
    // Front wheels steer (left here), rear wheels only roll.
    Vec3 carRight = car->right(), frontAxle = frontLeft->right(), rearAxle = rearLeft->right();
    EXPECT_LT(dot(frontAxle, carRight), 0.99f);
    EXPECT_GT(dot(frontAxle, car->forward()), 0.05f);
    EXPECT_GT(dot(rearAxle, carRight), 0.999f);
}

TEST_F(EngineTest, FlightSystemFliesADynamicBodyLevel) {
    SceneObject* heli = scene().createObject("helicopter");
    heli->setPosition({0, 30, 0});
    heli->addComponent<BoxCollider>();
    heli->addComponent<Rigidbody>()->mass = 800;
    auto* f = heli->addComponent<FlightSystem>();
    f->speed = 15;
    runFor(2);
    EXPECT_NEAR(heli->position().z, 30, 1.0f);
    EXPECT_NEAR(heli->position().y, 30, 0.05f);  // gravity does not pull it down while it flies
    f->speed = 0;
    runFor(1);
    EXPECT_NEAR(heli->getComponent<Rigidbody>()->velocity().length(), 0, 0.01f);
}

TEST_F(EngineTest, VehicleWithoutWheelsIsReportedByName) {
    size_t mark = console().lines().size();
    SceneObject* bike = scene().createObject("bike");
    bike->addComponent<Rigidbody>();
    bike->addComponent<VehicleController>();
    runFor(0.2);
    bool named = false;
    for (size_t i = mark; i < console().lines().size(); ++i) {
        const auto& l = console().lines()[i];
        named |= l.level == LogLevel::Error && l.text.find("bike") != std::string::npos &&
                 l.text.find("wheels") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

}  // namespace nr::test
