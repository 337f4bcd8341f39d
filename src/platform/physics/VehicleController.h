#pragma once
// The vehicle controller: ray-cast wheels under the object's Rigidbody (the ambulance, the cars, the
// bike). While the driver-control switch is on it drives from the named input axes and pedal buttons;
// off, it ignores input and rolls to a stop. The wheel objects (children of the vehicle) are placed every
// frame where the wheels are, for the visible wheel meshes. Tuned for arcade driving on flat roads: a low
// centre of mass, anti-roll bars and an upright assist keep it on its wheels. Writing the vehicle's
// transform (a teleport) leaves it standing still with its wheels at rest.

#include "platform/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace nr {

class Rigidbody;

class VehicleController : public Component {
  public:
    /// The wheel objects; each one's starting local position is its wheel's centre at rest.
    std::vector<SceneObject*> wheels;
    std::string validate() const override;
    float wheelRadius = 0.4f;
    /// True: steering and pedals reach the vehicle.
    bool driverControl = false;

    /// Newtons at full throttle, shared by the driven wheels (a car is about 1500 kg).
    float engineForce = 9000;
    /// Share of the engine force when reversing.
    float reverseFactor = 0.5f;
    /// Newtons at full brake, shared by all wheels.
    float brakeForce = 15000;
    /// Newtons that slow a vehicle nobody accelerates (it rolls to a stop).
    float rollingResistance = 3000;
    bool frontWheelDrive = true;
    bool rearWheelDrive = true;
    /// Metres per second forward; reversing is limited to a third of it.
    float maxSpeed = 25;
    /// Degrees at the front wheels; at top speed only `highSpeedSteer` of it is left.
    float maxSteerAngle = 35;
    float highSpeedSteer = 0.35f;
    /// Degrees per second the steering turns towards the stick.
    float steerSpeed = 200;
    /// Metres per second squared of sideways pull the driver's steering may ask of the tyres: faster
    /// than that through the turn, the vehicle brakes itself down to it (0: no such help).
    float cornerGrip = 0;

    /// Written into the Rigidbody's centre of mass (object space) when the vehicle starts.
    Vec3 centerOfMass{0, -0.5f, 0};
    float suspensionRestLength = 0.3f;
    /// Spring and dampers per unit of mass (the body's mass does not change the ride).
    float suspensionStiffness = 30;
    float suspensionDamping = 4.4f;
    float suspensionCompression = 2.3f;
    float wheelFriction = 2.5f;
    /// How much of the sideways grip tips the body (0: none, 1: all, as physics would).
    float rollInfluence = 0.05f;
    /// Anti-roll bar stiffness per unit of mass between the two wheels of an axle.
    float antiRoll = 25;
    /// How strongly the body is turned back upright when tilted (per second squared).
    float uprightAssist = 8;
    /// Extra downward acceleration per metre per second of speed, while the wheels touch.
    float downforce = 0.04f;
    /// Friction of the body (not the tyres) against what it scrapes: low, so that a vehicle steered into a
    /// wall slides along it instead of sticking there. (A body with rounded corners, a capsule across
    /// its nose, glances off the corners it clips.)
    float bodyFriction = 0.05f;

    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    /// Pedal buttons (on-screen hold buttons or keys), added to the throttle axis.
    std::string gasButton = "Gas";
    std::string brakeButton = "Brake";
    std::string handbrakeButton = "Handbrake";

    // readable state
    /// Metres per second along the vehicle's forward direction (negative when reversing).
    float forwardSpeed = 0;
    /// This step's controls after the driver-control switch: throttle -1..1, steering in degrees.
    float throttle = 0;
    float steerAngle = 0;
    int wheelsOnGround = 0;

    VehicleController();
    ~VehicleController() override;

    /// The driver-control switch: while on, the vehicle drives from its input axes.
    void SetDriverControl(bool on) { driverControl = on; }
    /// The world pose of wheel i as the physics last placed it (false when out of range or not built).
    bool wheelPose(int i, Vec3& position, Quat& rotation) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    struct Impl;

  private:
    void build();
    void teardown();

    std::unique_ptr<Impl> impl_;
};

}  // namespace nr
