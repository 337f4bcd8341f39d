/*
 * Turns the player's input into flight, weapon and camera commands. On each frame update goes
 * through MobileController, which wraps the flight system in an adapter and lets steerFromTouch
 * write to it, then captures the cursor and handles the buttons. DesktopController is a separate
 * entry that writes to the flight system directly. All firing ends in shoot, which looks up the
 * weapon controller through weapons.
 */
#include "combat/PlayerController.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/CameraSwitcher.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/WeaponController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

namespace nr {

namespace {

// Passes the commands on to a real flight system: three become method calls and three plain field
// writes. It keeps only a reference, so it must not outlive the call that checked the flight
// system.
class KitCommands final : public FlightCommands {
  public:
    explicit KitCommands(FlightSystem& f) : f_(f) {}
    void simpleControl(bool on) override { f_.simpleControl = on; }
    void directVelocity(bool on) override { f_.directVelocity = on; }
    void axisControl(Vec2 stick) override { f_.axisControl(stick); }
    void turnControl(float turn) override { f_.turnControl(turn); }
    void speedUp(float v) override { f_.speedUp(v); }
    void forwardSpeed(float v) override { f_.speed = v; }

  private:
    FlightSystem& f_;
};

}  // namespace

void steerFromTouch(FlightCommands& out, const Input& in, bool simpleControl, bool directVelBack) {
    const float mx = in.getAxis("Mouse X"), my = in.getAxis("Mouse Y");
    out.simpleControl(simpleControl);
    out.axisControl({mx, my});
    // Simple control steers by the stick alone: direct velocity is forced off and the stick's
    // sideways value is sent as a turn. The "Horizontal" turn below follows in both modes, so
    // simple mode sends two turn commands per frame.
    if (simpleControl) {
        out.directVelocity(false);
        out.turnControl(mx);
    } else {
        // Puts back the setting read in start, since simple control may have switched it off on an
        // earlier frame.
        out.directVelocity(directVelBack);
    }
    out.turnControl(in.getAxis("Horizontal"));
    out.speedUp(my);
    // Written on every call, so letting go of the button sets the speed back to 0 at once.
    out.forwardSpeed(in.getButton("Forward") ? PlayerController::kForwardSpeed : 0);
}

void PlayerController::start() {
    flight = object()->getComponent<FlightSystem>();
    View = object()->scene()->findObjectOfType<CameraSwitcher>();
    // Has to be read before the first steering call, which may overwrite the flight system's own
    // value.
    if (flight) directVelBack = flight->directVelocity;
}

void PlayerController::update() {
    // While inactive nothing is written, the cursor included, so the screens that release it keep
    // it free.
    if (!flight || flight->destroyed() || !Active) return;
    MobileController();
    engine().input().setCursorLocked(true);
    buttons();
}

void PlayerController::onDisable() {
    engine().input().setCursorLocked(false);
}

void PlayerController::MobileController() {
    if (!flight || flight->destroyed()) return;
    KitCommands kit(*flight);
    steerFromTouch(kit, engine().input(), SimpleControl, directVelBack);
}

void PlayerController::DesktopController() {
    if (!flight || flight->destroyed()) return;
    Input& in = engine().input();
    in.setCursorLocked(true);
    flight->axisControl({in.getAxis("Mouse X"), in.getAxis("Mouse Y")});
    flight->turnControl(in.getAxis("Horizontal"));
    flight->speedUp(in.getAxis("Vertical"));
    buttons();
}

void PlayerController::buttons() {
    Input& in = engine().input();
    // Firing is polled as held, so launchWeapon is called on every frame and any limit on the rate
    // has to come from the weapon. Switching guns and cameras reacts to the press only, once each
    // time.
    if (in.getButton("Fire1")) shoot();
    if (in.getButtonDown("Fire2"))
        if (WeaponController* w = weapons()) w->switchWeapon();
    if (in.getKeyDown("C") && View && !View->destroyed()) View->switchCamera();
}

// Looks the component up on every call, and returns null when there is none. The flag keeps held
// fire from logging the same error on every frame.
WeaponController* PlayerController::weapons() {
    WeaponController* w = object()->getComponent<WeaponController>();
    if (!w && !warnedWeapons_) logError("{}: no WeaponController on the plane to fire", describe(*this));
    warnedWeapons_ = warnedWeapons_ || !w;
    return w;
}

void PlayerController::shoot() {
    if (WeaponController* w = weapons()) w->launchWeapon();
}

}  // namespace nr

using nr::PlayerController;

NR_REGISTER(PlayerController, c) {
    c.field("Active", &PlayerController::Active);
    c.field("SimpleControl", &PlayerController::SimpleControl);
    c.op("MobileController", &PlayerController::MobileController);
    c.op("DesktopController", &PlayerController::DesktopController);
    c.op("shoot", &PlayerController::shoot);
    c.op("wait", &PlayerController::wait);
}
