#pragma once
// The peer's physics scene ("project B"), laid out once for every benchmark that compares with it:
// 1,000 falling 1 m boxes onto a floor, and 20 trigger volumes counting enters and leaves.
// The layout functions and constants use no Bullet types, so a benchmark of our engine can place the
// same scene; the class itself builds it in plain Bullet, the baseline our physics layer answers to.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nr::bench {

class BulletProjectB {
  public:
    struct Vec3 {
        float x, y, z;
    };
    struct Quat {
        float x, y, z, w;
    };

    static constexpr int kGrid = 10;
    static constexpr int kBoxes = kGrid * kGrid * kGrid;
    static constexpr float kSpacing = 1.5f;
    static constexpr Vec3 kFirstBox{-6.75f, 5.0f, -6.75f};
    static constexpr Vec3 kBoxHalf{0.5f, 0.5f, 0.5f};
    static constexpr Vec3 kFloorHalf{50.0f, 0.5f, 50.0f};
    static constexpr Vec3 kFloorCentre{0.0f, -0.5f, 0.0f};  // top face at y = 0
    static constexpr int kTriggersX = 5;
    static constexpr int kTriggersZ = 4;
    static constexpr int kTriggers = kTriggersX * kTriggersZ;
    static constexpr Vec3 kTriggerHalf{1.4f, 1.0f, 1.4f};
    static constexpr int kSteps = 600;
    static constexpr float kStep = 1.0f / 50.0f;

    // The peer engine's defaults for a rigid body in an empty project; both sides must use them or the
    // pile settles (and falls asleep) at a different pace and the step times stop being comparable.
    static constexpr float kGravity = 9.8f;
    static constexpr float kBoxMass = 1.0f;
    static constexpr float kFriction = 1.0f;
    static constexpr float kRestitution = 0.0f;
    static constexpr float kLinearDamping = 0.1f;
    static constexpr float kAngularDamping = 0.1f;
    // Sleeping keeps Bullet's own thresholds: with them the pile settles as the peer's does.

    /// Centre of box i; i counts z fastest, then y, then x (the peer's loop order).
    static constexpr Vec3 boxPosition(int i) {
        const int ix = i / (kGrid * kGrid), iy = i / kGrid % kGrid, iz = i % kGrid;
        return {kFirstBox.x + kSpacing * ix, kFirstBox.y + kSpacing * iy, kFirstBox.z + kSpacing * iz};
    }

    /// Euler angles of box i in degrees about x, y and z.
    static constexpr Vec3 boxEulerDegrees(int i) {
        return {float(i * 37 % 90), float(i * 53 % 90), float(i * 71 % 90)};
    }

    /// Rotation of box i: the Euler angles applied z first, then x, then y (the peer's convention).
    static Quat boxRotation(int i) {
        const Vec3 e = boxEulerDegrees(i);
        const float toHalfRad = 3.14159265358979f / 360.0f;
        const float sx = std::sin(e.x * toHalfRad), cx = std::cos(e.x * toHalfRad);
        const float sy = std::sin(e.y * toHalfRad), cy = std::cos(e.y * toHalfRad);
        const float sz = std::sin(e.z * toHalfRad), cz = std::cos(e.z * toHalfRad);
        // qy * qx * qz, expanded
        return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz};
    }

    /// Centre of trigger t = ax * kTriggersZ + az: a checkerboard of volumes on the floor and in mid-air.
    static constexpr Vec3 triggerCentre(int t) {
        const int ax = t / kTriggersZ, az = t % kTriggersZ;
        return {-6.0f + 3.0f * ax, (ax + az) % 2 == 0 ? 1.0f : 3.0f, -4.5f + 3.0f * az};
    }

    /// Builds the scene in a Bullet world of its own, every box awake at its start pose.
    BulletProjectB() {
        world_.setGravity(btVector3(0, -kGravity, 0));
        // Sleeping boxes never move, so their bounds need no refresh each step.
        world_.setForceUpdateAllAabbs(false);
        // Trigger pairs skip Bullet's contact generation: an overlap test is all they need.
        dispatcher_.setNearCallback(&BulletProjectB::nearCallback);
        inside_.reserve(kBoxes);
        touching_.reserve(kBoxes);

        addStatic(floorShape_, kFloorCentre, btCollisionObject::CF_STATIC_OBJECT,
                  btBroadphaseProxy::StaticFilter,
                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);

        btVector3 inertia(0, 0, 0);
        boxShape_.calculateLocalInertia(kBoxMass, inertia);
        bodies_.reserve(kBoxes);
        for (int i = 0; i < kBoxes; ++i) {
            const Vec3 p = boxPosition(i);
            const Quat q = boxRotation(i);
            btRigidBody::btRigidBodyConstructionInfo info(kBoxMass, nullptr, &boxShape_, inertia);
            info.m_startWorldTransform =
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
            info.m_friction = kFriction;
            info.m_restitution = kRestitution;
            info.m_linearDamping = kLinearDamping;
            info.m_angularDamping = kAngularDamping;
            auto body = std::make_unique<btRigidBody>(info);
            body->setUserIndex(-1);
            body->setUserIndex2(i);
            world_.addRigidBody(body.get());
            bodies_.push_back(std::move(body));
        }

        for (int t = 0; t < kTriggers; ++t) {
            btCollisionObject* trigger =
                addStatic(triggerShape_, triggerCentre(t),
                          btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                          btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::DefaultFilter);
            trigger->setUserPointer(this);
            trigger->setUserIndex(t);
        }
    }

    ~BulletProjectB() {
        for (auto& body : bodies_) world_.removeRigidBody(body.get());
        for (auto& object : statics_) world_.removeCollisionObject(object.get());
    }

    BulletProjectB(const BulletProjectB&) = delete;
    BulletProjectB& operator=(const BulletProjectB&) = delete;

    /// One fixed step, then the trigger events it caused are counted.
    void step() {
        touching_.clear();
        world_.stepSimulation(kStep, 1, kStep);
        std::sort(touching_.begin(), touching_.end());
        touching_.erase(std::unique(touching_.begin(), touching_.end()), touching_.end());
        // Both lists are sorted, so one merge finds every pair that came or went.
        auto was = inside_.begin(), is = touching_.begin();
        while (was != inside_.end() || is != touching_.end()) {
            if (is == touching_.end() || (was != inside_.end() && *was < *is)) {
                ++leaves_, ++was;
            } else if (was == inside_.end() || *is < *was) {
                ++enters_, ++is;
            } else {
                ++was, ++is;
            }
        }
        inside_.swap(touching_);
    }

    long enters() const { return enters_; }
    long leaves() const { return leaves_; }
    int sleeping() const {
        return int(std::count_if(bodies_.begin(), bodies_.end(),
                                 [](const auto& b) { return b->getActivationState() == ISLAND_SLEEPING; }));
    }
    const btRigidBody& box(int i) const { return *bodies_[i]; }
    btDiscreteDynamicsWorld& world() { return world_; }

  private:
    btCollisionObject* addStatic(btCollisionShape& shape, Vec3 centre, int flags, int group, int mask) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
        object->setCollisionFlags(flags);
        object->setFriction(kFriction);
        object->setRestitution(kRestitution);
        object->setUserIndex(-1);
        world_.addCollisionObject(object.get(), group, mask);
        statics_.push_back(std::move(object));
        return statics_.back().get();
    }

    // Separating-axis test of two boxes; touching counts as overlapping, as it does for the peer. Cheaper
    // than contact generation, and exact where GJK would round the corners by the collision margin.
    static bool boxesOverlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b,
                             const btTransform& tb) {
        const btVector3 ea = a.getHalfExtentsWithMargin(), eb = b.getHalfExtentsWithMargin();
        const btMatrix3x3& ra = ta.getBasis();
        const btMatrix3x3& rb = tb.getBasis();
        const btVector3 d = tb.getOrigin() - ta.getOrigin();
        btScalar r[3][3], absR[3][3], t[3];
        for (int i = 0; i < 3; ++i) {
            const btVector3 ai = ra.getColumn(i);
            t[i] = ai.dot(d);
            for (int j = 0; j < 3; ++j) {
                r[i][j] = ai.dot(rb.getColumn(j));
                absR[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
                return false;
        }
        for (int j = 0; j < 3; ++j) {
            const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
            if (std::fabs(tj) > eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j])
                return false;
        }
        for (int i = 0; i < 3; ++i) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
            for (int j = 0; j < 3; ++j) {
                const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                const btScalar ra_ = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
                const btScalar rb_ = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
                if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra_ + rb_) return false;
            }
        }
        return true;
    }

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (a->getUserIndex() < 0 && b->getUserIndex() < 0) {
            btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
            return;
        }
        if (b->getUserIndex() >= 0) std::swap(a, b);
        // Sleeping boxes are tested too: their pairs stay in the cache, so one asleep inside stays inside.
        auto* scene = static_cast<BulletProjectB*>(a->getUserPointer());
        if (boxesOverlap(scene->triggerShape_, a->getWorldTransform(), scene->boxShape_,
                         b->getWorldTransform())) {
            scene->touching_.push_back(std::uint32_t(a->getUserIndex()) << 16 |
                                       std::uint32_t(b->getUserIndex2()));
        }
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape boxShape_{btVector3(kBoxHalf.x, kBoxHalf.y, kBoxHalf.z)};
    btBoxShape floorShape_{btVector3(kFloorHalf.x, kFloorHalf.y, kFloorHalf.z)};
    btBoxShape triggerShape_{btVector3(kTriggerHalf.x, kTriggerHalf.y, kTriggerHalf.z)};
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::uint32_t> inside_;    // (trigger << 16 | box), sorted: pairs overlapping after last step
    std::vector<std::uint32_t> touching_;  // the same, gathered during this step
    long enters_ = 0;
    long leaves_ = 0;
};

}  // namespace nr::bench
