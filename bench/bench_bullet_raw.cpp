// Plain Bullet doing the work of our physics benchmarks: the limits our physics layer is held to.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BulletProjectB.h"

namespace {

using nr::bench::BulletProjectB;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// One iteration is one fixed step; a repetition is one whole 600-step run from the start pose, so the
// figure covers the fall, the pile-up and the settling alike.
void BM_BulletRaw_ProjectB(benchmark::State& state) {
    BulletProjectB scene;
    std::vector<double> stepMs;
    stepMs.reserve(BulletProjectB::kSteps);
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.step();
        stepMs.push_back(msSince(start));
    }
    double total = 0;
    for (double ms : stepMs) total += ms;
    state.counters["mean_ms"] = stepMs.empty() ? 0 : total / double(stepMs.size());
    state.counters["p95_ms"] = percentile(stepMs, 0.95);
    state.counters["enters"] = double(scene.enters());
    state.counters["leaves"] = double(scene.leaves());
    state.counters["sleeping"] = scene.sleeping();
}
BENCHMARK(BM_BulletRaw_ProjectB)->Iterations(BulletProjectB::kSteps)->Unit(benchmark::kMillisecond);

// A night city: 40 x 50 static buildings of various sizes on a ground box, one car (a box body that
// cannot turn, pushed down a street by its velocity) and one walking capsule (Bullet's kinematic
// character) brushing past buildings: the same work as BM_PhysicsCity asks of the engine.
class BulletCity {
  public:
    static constexpr int kColumns = 40;
    static constexpr int kRows = 50;
    static constexpr float kPitch = 24.0f;  // block size: a building of up to 16 m plus its street

    BulletCity() {
        world_.setGravity(btVector3(0, -9.8f, 0));
        world_.setForceUpdateAllAabbs(false);
        broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs_);

        const float sizeX = kColumns * kPitch, sizeZ = kRows * kPitch;
        groundShape_ = std::make_unique<btBoxShape>(btVector3((sizeX + 100) / 2, 0.5f, (sizeZ + 100) / 2));
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, groundShape_.get());
        groundInfo.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
        ground_ = std::make_unique<btRigidBody>(groundInfo);
        world_.addRigidBody(ground_.get());
        std::uint32_t seed = 12345;
        auto next = [&seed](int lo, int hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + int((seed >> 8) % std::uint32_t(hi - lo + 1));
        };
        for (int bx = 0; bx < kColumns; ++bx) {
            for (int bz = 0; bz < kRows; ++bz) {
                const btVector3 half(next(5, 8), next(6, 60) * 0.5f, next(5, 8));
                addStatic(half, btVector3(blockCentre(bx, sizeX), half.y(), blockCentre(bz, sizeZ)));
            }
        }
        addCar(btVector3(streetAfter(19, sizeX), 0.6f, -sizeZ / 2 + 20));
        addWalker(btVector3(streetAfter(9, sizeX), 1.0f, streetAfter(9, sizeZ)));
    }

    ~BulletCity() {
        world_.removeAction(walker_.get());
        world_.removeCollisionObject(walkerGhost_.get());
        world_.removeRigidBody(chassis_.get());
        for (auto& body : statics_) world_.removeRigidBody(body.get());
        world_.removeRigidBody(ground_.get());
    }

    BulletCity(const BulletCity&) = delete;
    BulletCity& operator=(const BulletCity&) = delete;

    /// Drives and walks for one fixed step of 1/50 s.
    void step() {
        time_ += kStep;
        // Weaves down its street at 15 m/s, held to the middle.
        const btVector3 v = chassis_->getLinearVelocity();
        const float drift = chassis_->getWorldTransform().getOrigin().x() - carStart_.x();
        chassis_->setLinearVelocity(btVector3(3.0f * std::sin(time_ * 1.3f) - 0.5f * drift, v.y(), 15.0f));
        // A 10 m circle from a crossing: it runs into buildings and slides along their walls.
        const float walkSpeed = 4.0f;
        walker_->setWalkDirection(btVector3(std::cos(time_ * 0.4f), 0, std::sin(time_ * 0.4f)) *
                                  (walkSpeed * kStep));
        world_.stepSimulation(kStep, 1, kStep);
    }

    float carDistance() const { return (chassis_->getWorldTransform().getOrigin() - carStart_).length(); }
    float walkerDistance() const {
        return (walkerGhost_->getWorldTransform().getOrigin() - walkerStart_).length();
    }

  private:
    static constexpr float kStep = 1.0f / 50.0f;

    static float blockCentre(int i, float size) { return -size / 2 + kPitch * (i + 0.5f); }
    static float streetAfter(int i, float size) { return -size / 2 + kPitch * (i + 1); }

    void addStatic(const btVector3& half, const btVector3& centre) {
        shapes_.push_back(std::make_unique<btBoxShape>(half));
        // A rigid body, not a bare collision object: the car's wheel rays only stand on rigid bodies.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes_.back().get());
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), centre);
        statics_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(statics_.back().get());
    }

    void addCar(const btVector3& start) {
        const float mass = 800.0f;
        btVector3 inertia(0, 0, 0);
        chassisShape_.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &chassisShape_, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), start);
        chassis_ = std::make_unique<btRigidBody>(info);
        chassis_->setAngularFactor(btVector3(0, 0, 0));  // the engine's freezeRotation
        chassis_->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(chassis_.get());
        carStart_ = start;
    }

    void addWalker(const btVector3& start) {
        walkerGhost_ = std::make_unique<btPairCachingGhostObject>();
        walkerGhost_->setWorldTransform(btTransform(btQuaternion::getIdentity(), start));
        walkerGhost_->setCollisionShape(&walkerShape_);
        walkerGhost_->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        walker_ = std::make_unique<btKinematicCharacterController>(walkerGhost_.get(), &walkerShape_, 0.35f,
                                                                   btVector3(0, 1, 0));
        walker_->setGravity(btVector3(0, -9.8f, 0));
        world_.addCollisionObject(walkerGhost_.get(), btBroadphaseProxy::CharacterFilter,
                                  btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        world_.addAction(walker_.get());
        walkerStart_ = start;
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btGhostPairCallback ghostPairs_;
    std::unique_ptr<btBoxShape> groundShape_;
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btBoxShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> statics_;
    btBoxShape chassisShape_{btVector3(1.0f, 0.5f, 2.2f)};
    std::unique_ptr<btRigidBody> chassis_;
    // Lying along z: the controller turns its shape from z-up to the up axis it is given.
    btCapsuleShapeZ walkerShape_{0.4f, 1.0f};
    std::unique_ptr<btPairCachingGhostObject> walkerGhost_;
    std::unique_ptr<btKinematicCharacterController> walker_;
    btVector3 carStart_{0, 0, 0};
    btVector3 walkerStart_{0, 0, 0};
    float time_ = 0;
};

void BM_BulletRaw_City(benchmark::State& state) {
    BulletCity city;
    std::vector<double> stepMs;
    stepMs.reserve(600);
    for (auto _ : state) {
        const auto start = Clock::now();
        city.step();
        stepMs.push_back(msSince(start));
    }
    state.counters["p95_ms"] = percentile(stepMs, 0.95);
    state.counters["car_m"] = city.carDistance();
    state.counters["walker_m"] = city.walkerDistance();
}
BENCHMARK(BM_BulletRaw_City)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
