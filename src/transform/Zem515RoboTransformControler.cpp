/*
 * Carries the player from one form to another in timed steps. A form button reaches
 * start_transformationto_Obj(), which picks transform_robotoobj() or transform_objto_obj(); these
 * two can also be called directly, and only they accept an aircraft. Each saves the spot,
 * schedules the sound and starts a coroutine that shows the effects, waits, then shapes the object
 * and shows it again. The coroutines read the saved position and rotation, so saveSpot() must run
 * before they start. Separately, shots are counted at once and wrecked cars some seconds later.
 */
#include "transform/Zem515RoboTransformControler.h"

#include "core/SceneRefs.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Text.h"
#include "transform/FormRig.h"
#include "transform/TrafficDriver.h"

#include <array>

namespace nr {

namespace {

constexpr std::array<std::string_view, 7> kForms = {"robot", "car",   "truck",     "leopard",
                                                    "bike",  "plane", "helicopter"};

bool isAircraft(std::string_view f) {
    return f == "plane" || f == "helicopter";
}

}  // namespace

// The match is exact and case-sensitive, so "Car" or an empty name is no form.
bool Zem515RoboTransformControler::isForm(std::string_view name) {
    for (std::string_view f : kForms)
        if (f == name) return true;
    return false;
}

bool Zem515RoboTransformControler::isObjectForm(std::string_view name) {
    return isForm(name) && name != "robot";
}

float Zem515RoboTransformControler::heightOffset(std::string_view form) {
    if (form == "helicopter") return 24;
    if (form == "plane") return 34;
    if (form == "robot") return 2;
    return 0;
}

void Zem515RoboTransformControler::start() {
    // Until this has run the handle is empty and acceptable() refuses the request.
    current_obj = players;
}

bool Zem515RoboTransformControler::acceptable(std::string_view setobj, std::string_view step) {
    if (!alive(current_obj)) {
        logError("{}: {} \"{}\" refused: players is not set, so there is no form to change", describe(*this),
                 step, setobj);
        return false;
    }
    // Any other text would end the sequence with the player hidden for good.
    if (!isForm(setobj)) {
        logError(
            "{}: {} \"{}\" refused: not one of the forms (robot, car, truck, leopard, bike, plane, "
            "helicopter)",
            describe(*this), step, setobj);
        return false;
    }
    return true;
}

void Zem515RoboTransformControler::start_transformationto_Obj(std::string setobj) {
    // Tested before anything else: an aircraft name changes no form here and only schedules the
    // hiding of the notice, 2 s later.
    if (isAircraft(setobj)) {
        invoke("off_heliplanetext", kNoticeTime);
        return;
    }
    if (!acceptable(setobj, "start_transformationto_Obj")) return;
    const std::string current = current_obj->name();
    // Asking for the form already worn, or having a player object whose name is no form, ends the
    // request without a log line.
    if (current == setobj || !isForm(current)) return;
    onflymode(false);
    logDebug("next{}curr{}", setobj, current);
    if (current == "robot")
        transform_robotoobj(setobj);
    else
        transform_objto_obj(setobj);
}

void Zem515RoboTransformControler::saveSpot() {
    resetpositon = current_obj->position();
    resetrotation = current_obj->eulerAngles();
}

void Zem515RoboTransformControler::transform_robotoobj(std::string setobj) {
    if (!acceptable(setobj, "transform_robotoobj")) return;
    if (setobj == "robot") {
        logError("{}: transform_robotoobj \"robot\" refused: that sequence never puts the robot back",
                 describe(*this));
        return;
    }
    saveSpot();
    current_obj->setActive(false);
    if (SceneObject* a = required(Animrobot, *this, "Animrobot")) {
        // Only the heading is kept, so the animated robot stands upright: a saved rotation of (10,
        // 90, 5) becomes (0, 90, 0).
        a->setPositionAndRotation(resetpositon, Quat::euler(0, resetrotation.y, 0));
        a->setActive(true);
    }
    // At 2 s the sound falls inside the effects of this sequence, which run from about 1 s to 2.5
    // s; in the object-to-object sequence it coincides with their start.
    invoke("playtransformsound", kSoundDelay);
    startCoroutine("starttransformation", starttransformation(setobj));
}

void Zem515RoboTransformControler::transform_objto_obj(std::string setobj) {
    if (!acceptable(setobj, "transform_objto_obj")) return;
    saveSpot();
    if (SceneObject* p = required(players, *this, "players")) p->setPosition(resetpositon);
    current_obj->setActive(true);
    // The form stays in view until the effects end, so physics must not move it meanwhile. The
    // coroutine's last step releases it.
    setKinematic(true);
    invoke("playtransformsound", kSoundDelay);
    startCoroutine("starttransformation2", starttransformation2(setobj));
}

void Zem515RoboTransformControler::showEffects(float rise) {
    for (int i = 0; i < int(transformeffects.size()); ++i) {
        if (SceneObject* e = elementAt(transformeffects, i, *this, "transformeffects")) {
            // Moved before being activated, so that an effect does not show up at its previous
            // spot.
            e->setPosition(resetpositon + Vec3{0, rise, 0});
            e->setActive(true);
        }
    }
}

void Zem515RoboTransformControler::hideEffects() {
    for (int i = 0; i < int(transformeffects.size()); ++i)
        setActiveAt(transformeffects, i, false, *this, "transformeffects");
}

Routine Zem515RoboTransformControler::starttransformation(std::string setobj) {
    co_await wait(0);
    co_await wait(kRobotLead);
    showEffects(kRobotEffectsRise);
    co_await wait(kEffectsTime);
    // References are tested again after the waits, since the level may have destroyed the objects
    // in the meantime.
    if (alive(Animrobot)) Animrobot->setActive(false);
    hideEffects();
    if (!alive(current_obj)) co_return;
    if (setobj == "car" || setobj == "truck" || setobj == "leopard" || setobj == "bike" ||
        isAircraft(setobj)) {
        // The rig is told the form while the object is still hidden, so the old shape is not shown
        // again.
        shapeAs(setobj);
        current_obj->setActive(true);
        if (setobj == "bike") enableDriving();
        if (isAircraft(setobj)) current_obj->setPosition(resetpositon + Vec3{0, heightOffset(setobj), 0});
    }
    setKinematic(false);
}

Routine Zem515RoboTransformControler::starttransformation2(std::string setobj) {
    logDebug("{}", setobj);
    co_await wait(kObjectLead);
    showEffects(kObjectEffectsRise);
    co_await wait(kEffectsTime);
    hideEffects();
    // The old form disappears only now, as the effects end; the same object may come back below in
    // its new shape.
    if (alive(current_obj)) current_obj->setActive(false);
    if (isForm(setobj) && alive(players)) {
        current_obj = players;
        current_obj->setPosition(resetpositon);
        shapeAs(setobj);
        current_obj->setActive(true);
        // The lift is measured from the saved spot, not from the current height, so it cannot add
        // up: with a saved y of 5 a helicopter ends at 29, a robot at 7 and a car at 5.
        current_obj->setPosition(resetpositon + Vec3{0, heightOffset(setobj), 0});
        if (setobj == "bike") {
            enableDriving();
            logDebug("{}", current_obj->path());
        }
    }
    if (!alive(current_obj)) co_return;
    // Unlike the animated robot, the form gets back its full saved rotation, tilt included.
    current_obj->setEulerAngles(resetrotation);
    setKinematic(false);
}

void Zem515RoboTransformControler::shapeAs(const std::string& form) {
    if (auto* rig = current_obj->getComponent<FormRig>()) rig->ShowForm(form);
}

void Zem515RoboTransformControler::enableDriving() {
    VehicleController* drive = nullptr;
    // Prefers the first enabled controller and falls back on the first of all. With A off and B on
    // it takes B; with both off it takes A.
    for (VehicleController* v : current_obj->getComponents<VehicleController>()) {
        if (!drive) drive = v;
        if (v->enabled()) {
            drive = v;
            break;
        }
    }
    if (drive)
        drive->SetDriverControl(true);
    else
        logError("{}: the current form ({}) has no VehicleController to give the driver", describe(*this),
                 current_obj->path());
}

void Zem515RoboTransformControler::setKinematic(bool kinematic) {
    if (!alive(current_obj)) return;
    if (auto* body = current_obj->getComponent<Rigidbody>()) body->isKinematic = kinematic;
}

void Zem515RoboTransformControler::onfire() {
    if (alive(current_obj) && current_obj->name() == "robot") {
        if (auto* anim = current_obj->getComponentInChildren<Animator>()) anim->setTrigger("fireplay");
    }
    ++firecount;
    // The wrecks are read 6 s after the shot, so a car wrecked within that time is included.
    invoke("updatecarhittext", kHitCountDelay);
}

void Zem515RoboTransformControler::onfirewithweaponsystem() {
    ++firecount;
    invoke("updatecarhittext", kHitCountDelay);
}

void Zem515RoboTransformControler::onflymode(bool /*flybool*/) {}

void Zem515RoboTransformControler::playtransformsound() {
    if (transformsound && !transformsound->destroyed()) transformsound->play();
}

void Zem515RoboTransformControler::off_heliplanetext() {
    if (alive(heliplanetext)) heliplanetext->setActive(false);
}

void Zem515RoboTransformControler::updatecarhittext() {
    const int wrecked = TrafficDriver::wreckedCount();
    // Adds only the growth since the last look: with 2 seen and 5 wrecked, `carhitcount` rises by
    // 3, and a second call at 5 adds nothing. A lower count subtracts nothing but becomes the new
    // baseline.
    if (wrecked > wreckedSeen_) carhitcount += wrecked - wreckedSeen_;
    wreckedSeen_ = wrecked;
    if (carhittext && !carhittext->destroyed()) carhittext->text = std::to_string(carhitcount);
}

}  // namespace nr

using nr::Zem515RoboTransformControler;

NR_REGISTER(Zem515RoboTransformControler, c) {
    c.field("players", &Zem515RoboTransformControler::players);
    c.field("Animrobot", &Zem515RoboTransformControler::Animrobot);
    c.field("transformeffects", &Zem515RoboTransformControler::transformeffects);
    c.field("transformsound", &Zem515RoboTransformControler::transformsound);
    c.field("heliplanetext", &Zem515RoboTransformControler::heliplanetext);
    c.field("carhittext", &Zem515RoboTransformControler::carhittext);
    c.shared("firecount", &Zem515RoboTransformControler::firecount);
    c.shared("carhitcount", &Zem515RoboTransformControler::carhitcount);
    // The names that this class passes as text to invoke() and startCoroutine() appear among these
    // entries, so a change to one has to be made in both places.
    c.op("start_transformationto_Obj", &Zem515RoboTransformControler::start_transformationto_Obj);
    c.op("transform_robotoobj", &Zem515RoboTransformControler::transform_robotoobj);
    c.op("transform_objto_obj", &Zem515RoboTransformControler::transform_objto_obj);
    c.op("starttransformation", &Zem515RoboTransformControler::starttransformation);
    c.op("starttransformation2", &Zem515RoboTransformControler::starttransformation2);
    c.op("onfire", &Zem515RoboTransformControler::onfire);
    c.op("onfirewithweaponsystem", &Zem515RoboTransformControler::onfirewithweaponsystem);
    c.op("onflymode", &Zem515RoboTransformControler::onflymode);
    c.op("start_transformto_Robo", &Zem515RoboTransformControler::start_transformto_Robo);
    c.op("playtransformsound", &Zem515RoboTransformControler::playtransformsound);
    c.op("off_heliplanetext", &Zem515RoboTransformControler::off_heliplanetext);
    c.op("updatecarhittext", &Zem515RoboTransformControler::updatecarhittext);
}
