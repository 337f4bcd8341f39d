#pragma once
// The combat aircraft's controls: every frame while Active, the on-screen stick ("Mouse X", "Mouse Y"),
// the turn axis ("Horizontal") and the hold-to-fly button ("Forward") become the flight system's
// steering, turning, speed-up and forward speed (MobileController). The same frame also takes the fire,
// switch-gun and camera controls (Fire1 held, Fire2 pressed, C pressed) and keeps the cursor captured,
// so a mouse flies the plane as the stick does. On-screen fire buttons call shoot or wait.
//
// Pause and game over clear Active: the plane then gets no input at all and keeps its last speed.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

namespace nr {

class FlightSystem;
class CameraSwitcher;
class WeaponController;
class Input;

/// What MobileController writes, in the order it writes it (a flight system, or a recorder in tests).
class FlightCommands {
  public:
    virtual ~FlightCommands() = default;
    virtual void simpleControl(bool on) = 0;
    virtual void directVelocity(bool on) = 0;
    virtual void axisControl(Vec2 stick) = 0;
    virtual void turnControl(float turn) = 0;
    virtual void speedUp(float v) = 0;
    virtual void forwardSpeed(float metresPerSecond) = 0;
};

/// One frame of the on-screen controls, in the fixed order of MobileController.
void steerFromTouch(FlightCommands& out, const Input& in, bool simpleControl, bool directVelBack);

class PlayerController : public Behaviour {
  public:
    bool Active = true;
    bool SimpleControl = false;

    /// Forward speed while "Forward" is held, in the flight kit's metres per second.
    static constexpr float kForwardSpeed = 15;

    void start() override;
    void update() override;
    /// Gives the cursor back (leaving the scene, or a plane switched off).
    void onDisable() override;

    void MobileController();
    /// The keyboard-and-mouse path: captured cursor, mouse stick, "Horizontal" turn, "Vertical" speed-up
    /// and the buttons.
    void DesktopController();
    /// On-screen fire buttons: launch the current weapon once.
    void shoot();
    void wait() { shoot(); }

    FlightSystem* flightSystem() const { return flight; }
    CameraSwitcher* cameraSwitcher() const { return View; }
    bool directVelocityAtStart() const { return directVelBack; }

  private:
    void buttons();
    WeaponController* weapons();

    Weak<FlightSystem> flight;  // its own, but it may be destroyed alone
    Weak<CameraSwitcher> View;  // found in the scene at start
    bool directVelBack = false;
    bool warnedWeapons_ = false;
};

}  // namespace nr
