/*
 * Turns button input into shoot requests on WeaponLauncher components. Both ways of firing end in
 * shoot(): held fire comes through update() and fireweapon(), which first moves the launcher to
 * the nozzle, while LaunchWeapon() skips that step. `CurrentWeapon` is the state they share with
 * changeweaponsystem(). The two warning members keep a lasting fault from being logged on every
 * frame of held fire.
 */
#include "transform/WeaponController123.h"

#include "core/SceneRefs.h"
#include "platform/kits/WeaponLauncher.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Image.h"
#include "transform/Zem515RoboTransformControler.h"

namespace nr {

void WeaponController123::start() {
    checkfire = false;
}

void WeaponController123::update() {
    if (checkfire) fireweapon();
}

// Asks the transformation controller afresh on each call, because the form can change or be
// destroyed between shots. Callers get null rather than a dead object.
SceneObject* WeaponController123::currentForm() {
    auto* transformer = object()->getComponent<Zem515RoboTransformControler>();
    SceneObject* form = transformer ? transformer->getcurrent_objplayer() : nullptr;
    if (!alive(form) && !warnedForm_) {
        logError(
            "{}: no current form to fire from (a Zem515RoboTransformControler with its players on this "
            "object)",
            describe(*this));
        warnedForm_ = true;
    }
    return alive(form) ? form : nullptr;
}

void WeaponController123::fireweapon() {
    SceneObject* form = currentForm();
    SceneObject* nozzle = form ? form->findChild("rocketnozzle") : nullptr;
    // LaunchWeapon() stores whatever index it is given, so the range is tested before the cast to
    // size_t, which would turn -1 into a huge index.
    const bool inList = CurrentWeapon >= 0 && CurrentWeapon < int(WeaponLists.size());
    if (!inList) {
        // Held fire asks every frame: the missing slot is named once.
        if (warnedSlot_ != CurrentWeapon)
            logError("{}: WeaponLists[{}] is past the list ({} elements); nothing to fire", describe(*this),
                     CurrentWeapon, WeaponLists.size());
        warnedSlot_ = CurrentWeapon;
        return;
    }
    SceneObject* launcher = WeaponLists[size_t(CurrentWeapon)];
    if (form && !nozzle && !warnedForm_) {
        logError("{}: the current form {} has no child \"rocketnozzle\"; the launcher stays where it is",
                 describe(*this), form->path());
        warnedForm_ = true;
    }
    // Without a form or nozzle the launcher is not moved, yet the shot is still requested from
    // where it stands.
    if (alive(launcher) && nozzle) launcher->setPositionAndRotation(nozzle->position(), nozzle->rotation());
    shoot(CurrentWeapon);
}

// Quiet about a bad index or a dead slot; a live object without a WeaponLauncher is reported, but
// not again while the same slot keeps failing.
void WeaponController123::shoot(int index) {
    if (index < 0 || index >= int(WeaponLists.size())) return;
    SceneObject* slot = WeaponLists[size_t(index)];
    if (!alive(slot)) return;
    if (auto* launcher = slot->getComponent<WeaponLauncher>()) {
        launcher->shoot();
    } else if (warnedSlot_ != index) {
        logError("{}: WeaponLists[{}] ({}) carries no WeaponLauncher", describe(*this), index, slot->path());
        warnedSlot_ = index;
    }
}

void WeaponController123::changeweaponsystem() {
    ++CurrentWeapon;
    // The increment comes first, so 3 becomes 4 and wraps to 0; a stray 7 or -5 also lands on 0.
    if (CurrentWeapon >= kSlots || CurrentWeapon < 0) CurrentWeapon = 0;
    SceneObject* form = currentForm();
    // Models change only while the robot form is current. All are switched off first, so it does
    // not matter which one was showing.
    if (form && (form->name() == "robo" || form->name() == "robot")) {
        for (int i = 0; i < int(roboweaponlist.size()); ++i)
            setActiveAt(roboweaponlist, i, false, *this, "roboweaponlist");
        setActiveAt(roboweaponlist, CurrentWeapon, true, *this, "roboweaponlist");
    }
    SceneObject* button = required(weaponsbuttons, *this, "weaponsbuttons");
    if (!button) return;
    auto* picture = button->getComponent<Image>();
    if (!picture) {
        logError("{}: weaponsbuttons ({}) carries no Image", describe(*this), button->path());
        return;
    }
    if (CurrentWeapon < int(images.size()))
        picture->sprite = images[size_t(CurrentWeapon)];
    else
        logError("{}: images[{}] is past the list ({} elements)", describe(*this), CurrentWeapon,
                 images.size());
}

void WeaponController123::LaunchWeapon(int index) {
    CurrentWeapon = index;
    shoot(index);
}

}  // namespace nr

using nr::WeaponController123;

NR_REGISTER(WeaponController123, c) {
    c.field("WeaponLists", &WeaponController123::WeaponLists);
    c.field("roboweaponlist", &WeaponController123::roboweaponlist);
    c.field("CurrentWeapon", &WeaponController123::CurrentWeapon);
    c.field("images", &WeaponController123::images);
    c.field("weaponsbuttons", &WeaponController123::weaponsbuttons);
    c.op("onfireweapon", &WeaponController123::onfireweapon);
    c.op("fireweapon", &WeaponController123::fireweapon);
    c.op("changeweaponsystem", &WeaponController123::changeweaponsystem);
    // The explicit <int> picks the overload that takes a slot, since the class also has one
    // without arguments.
    c.op<int>("LaunchWeapon", &WeaponController123::LaunchWeapon);
}
