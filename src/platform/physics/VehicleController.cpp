/*
 * Drives a car with Bullet's raycast vehicle: the chassis is the object's rigid body, each wheel
 * is a ray cast from it, and the wheel objects are posed from the result. awake records where the
 * scene put the wheels, which build needs later. Before a step, fixedUpdate drops a vehicle whose
 * body is gone, builds one when it can, restarts it after a teleport and reads the input. Within
 * the step the vehicle action runs controls, Bullet's wheel update and assists, in that order.
 * lateUpdate then places the wheel objects on the chassis.
 */
#include "platform/physics/VehicleController.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletAccess.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/GatherCallbacks.h"
#include "platform/physics/bullet/ShapeTests.h"
#include "platform/physics/bullet/ShapeWalk.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Weak.h"
#include "platform/services/Console.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

using physics::toBt;
using physics::toNr;

// Leaves out the scale, which a Bullet transform of a body must not contain.
btTransform poseOf(const SceneObject* o) {
    return physics::pose(o->rotation(), o->position());
}

// Tolerates 1 mm of distance (1e-6 is its square) and about half a degree of turn. The absolute
// value is needed because q and -q are the same rotation.
bool samePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-6f) return false;
    return std::abs(a.getRotation().dot(b.getRotation())) > 0.99999f;
}

// Wheel rays see solid colliders only (never triggers, never the chassis). Boxes (roads, buildings,
// kerbs) are hit exactly, by a slab test in the box's own space: Bullet's iterative ray casts lose
// centimetres against boxes hundreds of metres long, and a wheel then hovers or sinks.
class WheelRaycaster final : public btVehicleRaycaster {
  public:
    WheelRaycaster(btCollisionWorld* world, const btCollisionObject* chassis)
        : world_(world), chassis_(chassis) {}

    // The broadphase gathers the objects whose bounds the ray may cross, then each of their shapes
    // is tested and the nearest hit is kept. A null return tells the vehicle that this wheel
    // touches nothing.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        found_.clear();  // kept between casts: no allocation per step
        physics::RayGatherCallback cb(from, to, found_);
        world_->getBroadphase()->rayTest(from, to, cb);
        Hit best;
        for (const btCollisionObject* o : found_) {
            if (o == chassis_ || !o->hasContactResponse() || physics::isTrigger(o)) continue;
            physics::forEachShape(o, [&](const btCollisionShape* shape, const btTransform& t, int) {
                castAt(o, shape, t, from, to, best);
            });
        }
        if (!best.object) return nullptr;
        result.m_hitPointInWorld = from.lerp(to, best.fraction);
        result.m_hitNormalInWorld = best.normal;
        result.m_distFraction = best.fraction;
        return const_cast<btCollisionObject*>(best.object);
    }

  private:
    // The fraction runs from 0 at the ray's start to 1 at its end. Starting at 1 means that a hit
    // must lie before the end to count.
    struct Hit {
        const btCollisionObject* object = nullptr;
        btScalar fraction = 1;
        btVector3 normal{0, 1, 0};
    };
    static void castAt(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t,
                       const btVector3& from, const btVector3& to, Hit& best) {
        const int type = shape->getShapeType();
        if (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
            type == CAPSULE_SHAPE_PROXYTYPE) {
            // Exact, as the world's own ray casts (Bullet's are off by centimetres on long boxes).
            btScalar f = 1;
            btVector3 n(0, 1, 0);
            if (physics::rayHitsShape(shape, t, from, to, f, n) && f < best.fraction) best = {o, f, n};
        } else {
            // Other shapes go through Bullet's own test of a single object. The two transforms
            // differ in position alone, as a ray has no orientation.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            btCollisionObjectWrapper w(nullptr, shape, o, t, -1, -1);
            btCollisionWorld::rayTestSingleInternal(a, b, &w, cb);
            if (cb.hasHit() && cb.m_closestHitFraction < best.fraction)
                best = {o, cb.m_closestHitFraction, cb.m_hitNormalWorld.normalized()};
        }
    }

    btCollisionWorld* world_;
    const btCollisionObject* chassis_;
    std::vector<const btCollisionObject*> found_;
};

}  // namespace

// The recorded wheels outlast a teardown, so the vehicle can be built again from them. The body,
// raycaster and vehicle belong to one build.
struct VehicleController::Impl {
    struct Wheel {
        Weak<SceneObject> object;  // a wheel may be shot off, destroyed alone
        Vec3 restLocal;            // the wheel's centre at rest, in the vehicle object's space
        bool front = false;
        bool driven = false;
        float spin = 0;  // degrees about the axle
    };
    // Indices into `wheels`, which are also Bullet's wheel numbers because build adds the wheels
    // in that order.
    struct Axle {
        int left, right;
    };

    // The vehicle proper: controls before Bullet's own update, assists after it, inside every step.
    class Vehicle final : public btRaycastVehicle {
      public:
        Vehicle(const btVehicleTuning& t, btRigidBody* body, btVehicleRaycaster* r, Impl& impl)
            : btRaycastVehicle(t, body, r), impl_(impl) {}
        // Bullet runs actions after it has moved the bodies, so the forces set here act from the
        // next integration on, and the pose kept at the end is the one the step leaves behind.
        // controls must precede updateVehicle, which uses up its engine, brake and steering
        // values; assists needs the contacts and spring lengths that updateVehicle has just
        // measured.
        void updateAction(btCollisionWorld*, btScalar dt) override {
            const bool frozen = getRigidBody()->isStaticOrKinematicObject();  // held still by the mission
            impl_.controls(float(dt));
            updateVehicle(dt);
            if (!frozen) impl_.assists(float(dt));
            impl_.settled = getRigidBody()->getWorldTransform();
        }

      private:
        Impl& impl_;
    };

    explicit Impl(VehicleController& o) : owner(o) {}

    VehicleController& owner;
    std::vector<Wheel> wheels;
    std::vector<Axle> axles;
    Weak<Rigidbody> rb;  // may be destroyed alone
    btRigidBody* body = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    // Declared before the vehicle, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the vehicle goes first.
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<Vehicle> vehicle;
    btTransform offset = btTransform::getIdentity();   // object pose = body pose * offset
    btTransform settled = btTransform::getIdentity();  // body pose after the last step
    bool inWorld = false;
    bool warnedBody = false;
    // this step's wishes, read from input before the step
    float throttleIn = 0, steerIn = 0;
    bool handbrake = false;

    // Bullet keeps the inverse mass, which is 0 for a body that forces cannot move. That gives 0
    // here instead of a division by zero.
    float mass() const { return body->getInvMass() > 0 ? float(1 / body->getInvMass()) : 0; }

    void controls(float dt);
    void assists(float dt);
    void resetMotion();
};

VehicleController::VehicleController() : impl_(std::make_unique<Impl>(*this)) {}
VehicleController::~VehicleController() {
    teardown();
}

// Returns the first complaint, or an empty text when there is none. awake checks again and is
// milder: there an empty entry costs just that one wheel.
std::string VehicleController::validate() const {
    if (wheels.empty()) return "field 'wheels': a vehicle needs wheels";
    for (size_t i = 0; i < wheels.size(); ++i)
        if (!wheels[i]) return "field 'wheels[" + std::to_string(i) + "]': refers to nothing";
    return {};
}

void VehicleController::awake() {
    if (wheels.empty()) {
        logError("VehicleController on \"{}\": field \"wheels\" is empty: a vehicle needs wheels",
                 object()->path());
        return;
    }
    impl_->wheels.clear();
    // Entries left out here shift the later ones, so an index into the recorded wheels may differ
    // from the index in the field.
    for (size_t i = 0; i < wheels.size(); ++i) {
        SceneObject* w = wheels[i];
        if (!w || w->destroyed()) {
            logError("VehicleController on \"{}\": field \"wheels\" [{}] is empty: that wheel is left out",
                     object()->path(), i);
            continue;
        }
        // The inverse transform divides the object's scale out, and scaling by lossyScale puts it
        // back, so restLocal is in metres along the object's axes. A wheel 1.5 m to the side of an
        // object with scale 2 comes out as 0.75, then 1.5 again.
        Impl::Wheel wh;
        wh.object = w;
        // Wheels are placed by the physics from now on: remember where the scene put them.
        wh.restLocal = scale(object()->inverseTransformPoint(w->position()), object()->lossyScale());
        impl_->wheels.push_back(wh);
    }
}

// Sets the centre of mass ahead of the first build, which measures the wheel positions from it.
void VehicleController::onEnable() {
    if (Rigidbody* rb = object()->getComponent<Rigidbody>()) rb->centerOfMass = centerOfMass;
}

void VehicleController::onDisable() {
    teardown();
}
void VehicleController::onDestroy() {
    teardown();
}

// May be called repeatedly and on a vehicle that was never built. The action leaves the world
// before the vehicle is freed, since the world holds a plain pointer to it, and the raycaster goes
// after the vehicle that uses it.
void VehicleController::teardown() {
    if (!impl_) return;
    Impl& m = *impl_;
    if (m.vehicle && m.world && m.inWorld) m.world->removeAction(m.vehicle.get());
    m.inWorld = false;
    m.vehicle.reset();
    m.raycaster.reset();
    m.body = nullptr;
}

// Leaves no vehicle behind when the body is not running or not yet in the world; fixedUpdate then
// tries again at the next step.
void VehicleController::build() {
    Impl& m = *impl_;
    if (m.wheels.empty()) return;
    m.rb = object()->getComponent<Rigidbody>();
    m.world = physics::dynamicsWorld(*object()->scene());
    m.body = m.rb && m.rb->running() ? physics::rigidBody(*m.rb) : nullptr;
    // A body has a broadphase handle while it is in the world, so a null handle means that it has
    // not been added or was taken out.
    if (!m.body || !m.world || !m.body->getBroadphaseHandle()) {
        if (!m.warnedBody && (!m.rb || !m.world))
            logError("VehicleController on \"{}\": the object has no Rigidbody in a physics world to drive",
                     object()->path());
        m.warnedBody = true;
        m.body = nullptr;
        return;
    }
    m.rb->centerOfMass = centerOfMass;
    m.rb->wakeUp();  // an operation of the body applies the centre of mass before we measure from it
    // Bullet's body origin is the centre of mass, not the object's origin. With the centre of mass
    // at (0, -0.5, 0) the offset is (0, 0.5, 0). Measured before the centre of mass is applied, it
    // would shift every wheel.
    m.offset = m.body->getWorldTransform().inverse() * poseOf(object());
    m.settled = m.body->getWorldTransform();

    btRaycastVehicle::btVehicleTuning tuning;
    m.raycaster = std::make_unique<WheelRaycaster>(m.world, m.body);
    m.vehicle = std::make_unique<Impl::Vehicle>(tuning, m.body, m.raycaster.get(), m);
    // The axes are given as right, up, forward: X, Y and Z.
    m.vehicle->setCoordinateSystem(0, 1, 2);

    float zMin = 1e9f, zMax = -1e9f;
    for (auto& w : m.wheels) {
        zMin = std::min(zMin, w.restLocal.z);
        zMax = std::max(zMax, w.restLocal.z);
    }
    const float zMid = (zMin + zMax) * 0.5f;
    const btTransform toBody = m.offset;  // object space (metres) to body space
    const btVector3 down = toBody.getBasis() * btVector3(0, -1, 0);
    const btVector3 axle = toBody.getBasis() * btVector3(-1, 0, 0);  // Bullet drives along up × axle: +Z
    const float weight = std::max(1.0f, m.mass());
    for (auto& w : m.wheels) {
        // Wheels ahead of the midpoint are front wheels: with axles at z 1.3 and -1.3 the midpoint
        // is 0. If all wheels lie within 1 mm lengthwise there is no rear, and they all count as
        // front.
        w.front = zMax - zMin < 1e-3f || w.restLocal.z > zMid;
        w.driven = (w.front && frontWheelDrive) || (!w.front && rearWheelDrive);
        // The spring is fixed one rest length above the wheel's place in the scene, so at rest
        // length the wheel returns to that place. A wheel centre at height 0.35 with a rest length
        // of 0.3 is hung from 0.65.
        btVector3 connection = toBody * toBt(w.restLocal) - down * suspensionRestLength;
        btWheelInfo& info =
            m.vehicle->addWheel(connection, down, axle, suspensionRestLength, wheelRadius, tuning, w.front);
        // The suspension, friction and roll values are copied into Bullet here, as is the choice
        // of driven wheels above. Changing those fields later has no effect until the vehicle is
        // built again, unlike the engine, brake and steering fields, which controls reads each
        // step.
        info.m_suspensionStiffness = suspensionStiffness;
        info.m_wheelsDampingRelaxation = suspensionDamping;
        info.m_wheelsDampingCompression = suspensionCompression;
        info.m_frictionSlip = wheelFriction;
        info.m_rollInfluence = rollInfluence;
        // Bullet wants centimetres: a rest length of 0.3 m allows 30 cm of travel.
        info.m_maxSuspensionTravelCm = suspensionRestLength * 100;
        // For 1200 kg this caps each wheel at 72000 N, about six times the weight of the whole
        // car.
        info.m_maxSuspensionForce = weight * 60;  // a hard landing, not a spike
    }
    // Axles: the outermost left and right wheels at about the same length position.
    m.axles.clear();
    // Wheels within a quarter of the wheelbase share an axle, but at least within 0.2 m: a
    // wheelbase of 2.6 m gives 0.65 m.
    const float band = std::max(0.2f, (zMax - zMin) * 0.25f);
    std::vector<bool> used(m.wheels.size(), false);
    // The first unused wheel opens a group and takes in the later ones near it lengthwise. Of twin
    // wheels at x -0.9 and -0.7 the outer one is chosen. A group without a wheel on both sides
    // forms no axle and gets no anti-roll; a wheel at x 0 counts for neither side.
    for (size_t i = 0; i < m.wheels.size(); ++i) {
        if (used[i]) continue;
        int left = -1, right = -1;
        for (size_t j = i; j < m.wheels.size(); ++j) {
            if (used[j] || std::abs(m.wheels[j].restLocal.z - m.wheels[i].restLocal.z) > band) continue;
            used[j] = true;
            float x = m.wheels[j].restLocal.x;
            if (x < 0 && (left < 0 || x < m.wheels[size_t(left)].restLocal.x)) left = int(j);
            if (x > 0 && (right < 0 || x > m.wheels[size_t(right)].restLocal.x)) right = int(j);
        }
        if (left >= 0 && right >= 0) m.axles.push_back({left, right});
    }
    // Bullet would put a parked car to sleep, and setting an engine force does not wake a body.
    m.body->setActivationState(DISABLE_DEACTIVATION);
    m.world->addAction(m.vehicle.get());
    m.inWorld = true;
    m.resetMotion();
}

// Puts the wheels back to rest length with no drive, brake or steering. It leaves the velocity of
// the chassis and the drawn spin of the wheels as they are.
void VehicleController::Impl::resetMotion() {
    if (!vehicle) return;
    vehicle->resetSuspension();
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        btWheelInfo& info = vehicle->getWheelInfo(i);
        info.m_deltaRotation = 0;
        info.m_engineForce = 0;
        info.m_brake = 0;
        info.m_steering = 0;
        info.m_skidInfo = 1;
        info.m_raycastInfo.m_isInContact = false;
        // Comes after the steering is cleared, as the wheel transform is computed from it.
        vehicle->updateWheelTransform(i, false);
    }
    owner.steerAngle = 0;
    owner.forwardSpeed = 0;
    owner.wheelsOnGround = 0;
    // Accepts the present pose as settled; otherwise fixedUpdate would see the same jump again.
    settled = body->getWorldTransform();
}

// Turns this step's wishes into forces per wheel. Without a driver, or on a body held still, the
// wishes count as zero, so the steering returns to the middle and the car rolls out or is held by
// its brakes.
void VehicleController::Impl::controls(float dt) {
    VehicleController& c = owner;
    // The third column of the basis is the body's Z axis in the world, so the speed along it is
    // negative in reverse.
    const btVector3 fwd = body->getWorldTransform().getBasis().getColumn(2);
    const float speed = float(body->getLinearVelocity().dot(fwd));
    c.forwardSpeed = speed;
    const bool driver = c.driverControl && !body->isStaticOrKinematicObject();
    const float thr = driver ? throttleIn : 0;
    const float steerWish = driver ? steerIn : 0;
    c.throttle = thr;

    // Steering eases towards the wish, and less of it is allowed as the speed rises.
    const float fast = std::clamp(std::abs(speed) / std::max(1.0f, c.maxSpeed), 0.0f, 1.0f);
    // With 30 degrees at standstill and a highSpeedSteer of 0.4, half of top speed allows 21
    // degrees and top speed 12.
    const float limit = c.maxSteerAngle * lerpf(1, c.highSpeedSteer, fast);
    const float target = steerWish * limit;
    // The wheels turn by at most this much per step: 90 degrees per second at 0.02 s is 1.8
    // degrees.
    const float stepDeg = c.steerSpeed * dt;
    c.steerAngle += std::clamp(target - c.steerAngle, -stepDeg, stepDeg);

    float engine = 0, brake = 0;  // newtons, whole vehicle
    // A pedal pressed against the motion brakes until the car is slower than 1 m/s, then drives.
    // At top speed the engine is cut but nothing brakes.
    if (thr > 0) {
        if (speed < -1)
            brake = thr * c.brakeForce;
        else if (speed < c.maxSpeed)
            engine = thr * c.engineForce;
    } else if (thr < 0) {
        // Reverse mirrors this, with the engine cut at a third of top speed: maxSpeed 30 allows
        // -10. The throttle is negative here, so the engine force comes out negative and the brake
        // is negated to stay positive.
        if (speed > 1)
            brake = -thr * c.brakeForce;
        else if (speed > -c.maxSpeed / 3)
            engine = thr * c.engineForce * c.reverseFactor;
    } else {
        // Nobody on the pedals: roll out, and hold still once (nearly) stopped.
        brake = std::abs(speed) < 0.5f ? c.brakeForce : c.rollingResistance;
    }
    int driven = 0;
    for (auto& w : wheels) driven += w.driven;
    const int n = int(wheels.size());
    for (int i = 0; i < n; ++i) {
        const Wheel& w = wheels[size_t(i)];
        // The engine force is shared among the driven wheels and the brake among all of them. With
        // no driven wheel the car gets no engine force instead of a division by zero; `n` is at
        // least 1 because build refuses an empty list.
        float e = w.driven && driven > 0 ? engine / float(driven) : 0;
        float b = brake / float(n);
        // The handbrake works on the rear wheels: it cuts their drive and gives each its full
        // share of the brake, whatever the pedals ask. The front wheels keep their pedal values.
        if (handbrake && driver && !w.front) {
            e = 0;
            b = c.brakeForce / float(n);
        }
        vehicle->applyEngineForce(e, i);
        // 6000 N over four wheels at 0.02 s is 30 N·s for each.
        vehicle->setBrake(b * dt, i);  // Bullet's brake is the largest impulse per step
        vehicle->setSteeringValue(w.front ? c.steerAngle * kDeg2Rad : 0, i);
    }
}

// Corrects the chassis after the wheel update. Its changes are scaled by `dt`, apart from the
// speed ceiling, so their strength does not depend on the step length.
void VehicleController::Impl::assists(float dt) {
    VehicleController& c = owner;
    const float m = mass();
    if (m <= 0) return;
    const btTransform& t = body->getWorldTransform();
    const btVector3 up = t.getBasis().getColumn(1);
    const btVector3 fwd = t.getBasis().getColumn(2);
    int onGround = 0;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        const btWheelInfo& info = vehicle->getWheelInfo(i);
        onGround += info.m_raycastInfo.m_isInContact;
        if (info.m_raycastInfo.m_isInContact) {
            // Distance rolled divided by the radius, in degrees: 10 m/s for 0.02 s on a 0.35 m
            // wheel is about 32.7. It is negative in reverse, and a wheel in the air keeps its
            // angle.
            float d = float(vehicle->getCurrentSpeedKmHour() / 3.6) * dt / c.wheelRadius * kRad2Deg;
            wheels[size_t(i)].spin = std::fmod(wheels[size_t(i)].spin + d, 360.0f);
        }
    }
    c.wheelsOnGround = onGround;

    // Anti-roll bars: the more extended wheel of an axle is pulled down, the other pushed up.
    for (const Axle& a : axles) {
        const btWheelInfo& l = vehicle->getWheelInfo(a.left);
        const btWheelInfo& r = vehicle->getWheelInfo(a.right);
        // A longer left spring means that the chassis stands higher on the left. With lengths 0.30
        // and 0.20 the travel is 0.10, so the chassis is pushed down at the left mount and up at
        // the right one. A side without ground contact gets no push.
        float travel = float(l.m_raycastInfo.m_suspensionLength - r.m_raycastInfo.m_suspensionLength);
        btVector3 impulse = up * (travel * c.antiRoll * m * dt);
        if (l.m_raycastInfo.m_isInContact)
            body->applyImpulse(-impulse, l.m_raycastInfo.m_hardPointWS - body->getCenterOfMassPosition());
        if (r.m_raycastInfo.m_isInContact)
            body->applyImpulse(impulse, r.m_raycastInfo.m_hardPointWS - body->getCenterOfMassPosition());
    }

    // Upright assist: a critically damped spring on the tilt, so it is hard to flip and never wobbles.
    const btVector3 worldUp(0, 1, 0);
    // Turning about this axis brings the car's up onto the world's up. It lies level, so the
    // correction leaves turning about the world's vertical alone. Its length is the sine of the
    // tilt.
    btVector3 axis = up.cross(worldUp);
    const float s = float(axis.length());
    btVector3 w = body->getAngularVelocity();
    // Upright or exactly upside down the axis has no length, and dividing by it would fail, so the
    // spin stays as it is.
    if (s > 1e-4f && c.uprightAssist > 0) {
        axis /= s;
        // atan2 tells 30 degrees of tilt from 150, which the sine alone cannot.
        const float angle = std::atan2(s, float(up.dot(worldUp)));
        const float tiltRate = float(w.dot(axis));
        // Twice the root of the stiffness is critical damping: k 4 gives 4. At rest, tilted by 0.5
        // rad, a step of 0.02 s then adds 0.04 rad/s towards upright. The mass plays no part
        // because the spin is changed directly.
        const float k = c.uprightAssist, damp = 2 * std::sqrt(k);
        w += axis * ((angle * k - tiltRate * damp) * dt);
        body->setAngularVelocity(w);
    }

    btVector3 v = body->getLinearVelocity();
    const float speed = float(v.dot(fwd));
    // Presses along the car's own down direction, so it also holds on a slope, and grows with the
    // speed either way. In the air it is left out.
    if (onGround > 0 && c.downforce > 0) v -= up * (c.downforce * std::abs(speed) * dt);
    const float ceiling = c.maxSpeed * 1.05f;  // downhill or pushed: never much past top speed
    // Removes just the excess along the nose: with maxSpeed 40 the ceiling is 42, and 45 loses 3.
    // Sideways and falling motion stay.
    if (speed > ceiling) v -= fwd * (speed - ceiling);
    body->setLinearVelocity(v);
}

// The order matters: a lost body is let go before its pointer is used, and the build comes before
// the pose check, which needs the offset and settled pose that build sets.
void VehicleController::fixedUpdate() {
    Impl& m = *impl_;
    if (m.body && (!m.rb || m.rb->destroyed() || !m.rb->running() || !m.body->getBroadphaseHandle()))
        teardown();
    if (!m.vehicle) build();
    if (!m.vehicle) return;

    // A transform write since the last step is a teleport: the vehicle starts again from rest there.
    const btTransform expectedObject = m.settled * m.offset;
    // Both poses are compared, because a write may show on the object before the body has followed
    // it, or on the body itself.
    if (!samePose(m.body->getWorldTransform(), m.settled) || !samePose(poseOf(object()), expectedObject))
        m.resetMotion();

    if (driverControl) {
        const Input& in = Engine::current().input();
        float t = in.getAxis(throttleAxis);
        if (!gasButton.empty() && in.getButton(gasButton)) t += 1;
        if (!brakeButton.empty() && in.getButton(brakeButton)) t -= 1;
        // Axis and buttons add up before the clamp: axis 0.5 plus gas is 1.5 and becomes 1, while
        // gas and brake together cancel out.
        m.throttleIn = std::clamp(t, -1.0f, 1.0f);
        m.steerIn = std::clamp(in.getAxis(steerAxis), -1.0f, 1.0f);
        m.handbrake = !handbrakeButton.empty() && in.getButton(handbrakeButton);
    } else {
        // Cleared so that the last wish does not drive on when control is taken away.
        m.throttleIn = m.steerIn = 0;
        m.handbrake = false;
    }
    // The forced call sets the state whatever it was; the plain one would leave a body with
    // disabled simulation unchanged.
    if (m.body->getActivationState() != DISABLE_DEACTIVATION)
        m.body->forceActivationState(DISABLE_DEACTIVATION);
    // The body takes its colliders' friction whenever its shape is built again: set ours over it.
    if (m.body->getFriction() != bodyFriction) m.body->setFriction(std::max(0.0f, bodyFriction));
}

// Gives a wheel's world pose from the last step's suspension and steering. `i` counts the recorded
// wheels. On false, without a vehicle or with an index out of range, the outputs are untouched.
bool VehicleController::wheelPose(int i, Vec3& position, Quat& rotation) const {
    const Impl& m = *impl_;
    if (!m.vehicle || i < 0 || i >= m.vehicle->getNumWheels() || i >= int(m.wheels.size())) return false;
    const btWheelInfo& info = m.vehicle->getWheelInfo(i);
    // Wheel centre in body space, then in the object's space, then placed on the object as it is now.
    btVector3 centre =
        info.m_chassisConnectionPointCS + info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength;
    // The inverse offset leads from body space back to the object's space in metres, the space of
    // restLocal. At rest length the result is therefore restLocal itself.
    Vec3 local = toNr(m.offset.inverse() * centre);
    const SceneObject* o = object();
    position = o->position() + o->rotation() * local;
    // The spin applies first and the steering then turns the spinning wheel, axle included. The
    // rotation the scene gave the wheel is not kept, so its model has to be lined up with the
    // vehicle's axes.
    rotation = o->rotation() * Quat::axisAngle(Vec3::up(), float(info.m_steering) * kRad2Deg) *
               Quat::axisAngle(Vec3::right(), m.wheels[size_t(i)].spin);
    return true;
}

// Uses the object's pose of this moment, so the wheels stay with the chassis as it is drawn. A
// destroyed wheel object is skipped, yet its ray still carries the car.
void VehicleController::lateUpdate() {
    const Impl& m = *impl_;
    if (!m.vehicle) return;
    for (size_t i = 0; i < m.wheels.size(); ++i) {
        SceneObject* w = m.wheels[i].object;
        if (!w || w->destroyed()) continue;
        Vec3 p;
        Quat q;
        if (wheelPose(int(i), p, q)) w->setPositionAndRotation(p, q);
    }
}

NR_REGISTER(VehicleController, c) {
    c.field("wheels", &VehicleController::wheels);
    c.field("wheelRadius", &VehicleController::wheelRadius);
    c.field("driverControl", &VehicleController::driverControl);
    c.field("engineForce", &VehicleController::engineForce);
    c.field("reverseFactor", &VehicleController::reverseFactor);
    c.field("brakeForce", &VehicleController::brakeForce);
    c.field("rollingResistance", &VehicleController::rollingResistance);
    c.field("frontWheelDrive", &VehicleController::frontWheelDrive);
    c.field("rearWheelDrive", &VehicleController::rearWheelDrive);
    c.field("maxSpeed", &VehicleController::maxSpeed);
    c.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    c.field("highSpeedSteer", &VehicleController::highSpeedSteer);
    c.field("steerSpeed", &VehicleController::steerSpeed);
    c.field("centerOfMass", &VehicleController::centerOfMass);
    c.field("suspensionRestLength", &VehicleController::suspensionRestLength);
    c.field("suspensionStiffness", &VehicleController::suspensionStiffness);
    c.field("suspensionDamping", &VehicleController::suspensionDamping);
    c.field("suspensionCompression", &VehicleController::suspensionCompression);
    c.field("wheelFriction", &VehicleController::wheelFriction);
    c.field("rollInfluence", &VehicleController::rollInfluence);
    c.field("antiRoll", &VehicleController::antiRoll);
    c.field("uprightAssist", &VehicleController::uprightAssist);
    c.field("downforce", &VehicleController::downforce);
    c.field("bodyFriction", &VehicleController::bodyFriction);
    c.field("throttleAxis", &VehicleController::throttleAxis);
    c.field("steerAxis", &VehicleController::steerAxis);
    c.field("gasButton", &VehicleController::gasButton);
    c.field("brakeButton", &VehicleController::brakeButton);
    c.field("handbrakeButton", &VehicleController::handbrakeButton);
    // These four are written by the step and by resetMotion. steerAngle is also where the next
    // step's easing starts from.
    c.field("forwardSpeed", &VehicleController::forwardSpeed);
    c.field("throttle", &VehicleController::throttle);
    c.field("steerAngle", &VehicleController::steerAngle);
    c.field("wheelsOnGround", &VehicleController::wheelsOnGround);
    c.op("SetDriverControl", &VehicleController::SetDriverControl);
}

}  // namespace nr
