/*
 * Makes one player object look, collide and move as the form it is named for. ShowForm() looks up
 * the RoboForm, switches the other forms off and the new one on, then sets the body, walker,
 * nozzle and cameras from its fields. update() works only on current_: it feeds an aircraft its
 * speed, or keeps a walking robot upright. Both depend on walks(), which selects between walker
 * with orbit camera and body with follow camera, and on the body being kinematic, which suspends
 * movement.
 */
#include "transform/FormRig.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/FollowCamera.h"
#include "platform/kits/OrbitCamera.h"
#include "platform/kits/ThirdPersonController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "transform/RoboForm.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

// Below this share of its cruise speed an aircraft is braking.
constexpr float kBrakeShare = 0.4f;
// Degrees of pitch or roll that a robot fresh out of an aircraft is stood up from.
constexpr float kUpright = 0.5f;

float signedDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

void FormRig::start() {
    // The object's name selects the first form, unless ShowForm() has already been called.
    if (!current_) ShowForm(object()->name());
}

RoboForm* FormRig::find(const std::string& form) const {
    for (RoboForm* f : forms)
        if (f && !f->destroyed() && f->form == form) return f;
    return nullptr;
}

bool FormRig::ShowForm(std::string form) {
    // `form` is a copy, so it stays valid when start() passes the object's own name and setName()
    // replaces that.
    RoboForm* next = find(form);
    if (!next) {
        std::string known;
        for (RoboForm* f : forms)
            if (f && !f->destroyed()) known += (known.empty() ? "" : ", ") + f->form;
        logError("{}: no form \"{}\" among forms ({}); the object stays as it is", describe(*this), form,
                 known);
        return false;
    }
    // Everything of the other forms goes first, so parts that two forms share end up shown.
    for (RoboForm* f : forms)
        if (f && f != next && !f->destroyed()) switchKit(*f, false);
    switchKit(*next, true);
    current_ = next;
    object()->setName(form);
    const bool walking = next->walks();
    if (body && !body->destroyed()) {
        body->mass = next->mass;
        // Aircraft are held up by the flight kit, so gravity is on only for forms without one.
        body->useGravity = next->flight == nullptr;
        body->setEnabled(!walking);
    }
    if (walker && !walker->destroyed()) walker->setEnabled(walking);
    placeNozzle(*next);
    aimCamera(*next);
    return true;
}

// Hull, vehicle and flight kit sit on the player object, not on the form's model, so hiding the
// model does not stop them and each is switched by itself.
void FormRig::switchKit(RoboForm& f, bool on) {
    f.object()->setActive(on);
    if (f.hull && !f.hull->destroyed()) f.hull->setEnabled(on);
    if (f.vehicle && !f.vehicle->destroyed()) {
        f.vehicle->setEnabled(on);
        f.vehicle->SetDriverControl(on);
    }
    if (f.flight && !f.flight->destroyed()) f.flight->setEnabled(on);
    for (int i = 0; i < int(f.controls.size()); ++i) setActiveAt(f.controls, i, on, f, "controls");
}

void FormRig::placeNozzle(const RoboForm& f) {
    if (!alive(nozzle) || !alive(f.nozzle)) return;
    SceneObject* self = object();
    // The form's nozzle lies somewhere inside its model, so its world pose is converted into the
    // player object's space, in which the child `nozzle` is placed.
    nozzle->setLocalPosition(self->inverseTransformPoint(f.nozzle->position()));
    nozzle->setLocalRotation(self->rotation().inverse() * f.nozzle->rotation());
}

void FormRig::aimCamera(const RoboForm& f) {
    const bool walking = f.walks();
    if (follow && !follow->destroyed()) {
        // Both cameras get the target whatever the form, but only one is enabled.
        follow->setTarget(object());
        follow->distance = f.cameraDistance;
        follow->height = f.cameraHeight;
        follow->lookHeight = f.lookHeight;
        follow->setEnabled(!walking);
    }
    if (orbit && !orbit->destroyed()) {
        orbit->setTarget(object());
        orbit->setEnabled(walking);
    }
}

void FormRig::fly(RoboForm& f, bool held) {
    FlightSystem& kit = *f.flight;
    kit.useInput = !held;
    if (held) {
        kit.speed = 0;
        kit.axisControl({0, 0});
        kit.turnControl(0);
        return;
    }
    const Input& in = Engine::current().input();
    // The brake scales the sum, throttle included. With cruiseSpeed 20 and throttleSpeed 10 the
    // result is 30 under throttle, 8 under brake and 12 with both held.
    float speed = f.cruiseSpeed;
    // An empty button name turns that control off.
    if (!throttleButton.empty() && in.getButton(throttleButton)) speed += f.throttleSpeed;
    if (!brakeButton.empty() && in.getButton(brakeButton)) speed *= kBrakeShare;
    kit.speed = speed;
}

void FormRig::update() {
    if (!current_ || current_->destroyed()) return;
    // The controller freezes the body while the effects play; nothing walks or flies meanwhile.
    const bool held = body && !body->destroyed() && body->isKinematic;
    // Called while held too, because that call is what zeroes the speed and the stick.
    if (current_->flight && !current_->flight->destroyed()) fly(*current_, held);
    if (!current_->walks()) return;
    // Equal values mean the walker is in the wrong state, so it is written only when the hold
    // begins or ends.
    if (walker && !walker->destroyed() && walker->enabled() == held) walker->setEnabled(!held);
    // Only the yaw survives the correction. A pitch of 0.3 is left alone, while 359 reads as -1
    // and is levelled.
    const Vec3 e = object()->eulerAngles();
    if (std::abs(signedDegrees(e.x)) > kUpright || std::abs(signedDegrees(e.z)) > kUpright)
        object()->setRotation(Quat::euler(0, e.y, 0));
}

}  // namespace nr

using nr::FormRig;

NR_REGISTER(FormRig, c) {
    c.field("forms", &FormRig::forms);
    c.field("nozzle", &FormRig::nozzle);
    c.field("body", &FormRig::body);
    c.field("walker", &FormRig::walker);
    c.field("orbit", &FormRig::orbit);
    c.field("follow", &FormRig::follow);
    c.field("throttleButton", &FormRig::throttleButton);
    c.field("brakeButton", &FormRig::brakeButton);
    // Before the controller and the cameras read the form on the first frame.
    c.order(-20);
}
