#pragma once
// The flight system: flies the aircraft it sits on from a few inputs that controllers write every frame
// (stick axes, turn, speed-up, forward speed). The one running most recently is the shared instance, so
// a controller can feed "whichever aircraft is flying" without knowing it.
//
// Normal control: stick x rolls, stick y pitches (pushing up lowers the nose), a banked aircraft turns.
// Simple control: stick y pitches, turn yaws, the aircraft banks into turns and levels itself.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class FlightSystem : public Component {
  public:
    /// The running flight system that started running last (nullptr when none runs).
    static inline FlightSystem* instance = nullptr;

    /// Forward speed, in metres per second; controllers write it every frame.
    float speed = 0;
    /// Ceiling of forward speed including speed-up.
    float speedMax = 80;
    /// Extra forward speed at full speed-up (input 1).
    float boostSpeed = 20;
    /// Degrees per second at full stick / full turn.
    float pitchSpeed = 60;
    float rollSpeed = 90;
    float yawSpeed = 45;
    /// Degrees per second of heading change per unit of bank (normal control).
    float bankTurnRate = 45;
    /// Simple control: bank angle at full turn, and steepest pitch.
    float bankAngle = 30;
    float maxPitch = 60;
    /// How fast simple control levels the aircraft (per second).
    float autoLevel = 2;
    bool simpleControl = false;
    /// Velocity follows the nose at once; otherwise it catches up at `velocityDamping` per second.
    bool directVelocity = true;
    float velocityDamping = 2;
    /// Reads "Horizontal" (stick x, also turn in simple control) and "Vertical" (stick y) itself.
    bool useInput = false;

    // this frame's inputs, readable
    Vec2 stick;
    float turn = 0;
    float boost = 0;
    /// The velocity given to the aircraft in the last physics step.
    Vec3 velocity;

    /// Stick input, each axis -1..1.
    void axisControl(Vec2 axis);
    /// Turn input (yaw), -1..1.
    void turnControl(float v);
    /// Speed-up input, -1..1 (negative slows down).
    void speedUp(float v);

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void fixedUpdate() override;

  private:
    Quat steer(Quat r, float dt) const;

    static inline std::vector<FlightSystem*> running_;
};

}  // namespace nr
