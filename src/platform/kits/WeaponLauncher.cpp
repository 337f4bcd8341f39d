/*
 * Decides when a shot may leave and carries it out. shoot first brings the reload up to date, then
 * checks the fire interval and the magazine, books the shot, and only then shows the flash, tells
 * the control object and spawns the projectiles. Reloading works on end times in game time, not on
 * a countdown: refresh compares the clock with reloadEnds_, and both update and shoot call it, so
 * a shot doesn't depend on update having run first in that frame.
 */
#include "platform/kits/WeaponLauncher.h"

#include "platform/Engine.h"
#include "platform/kits/DamageBase.h"
#include "platform/kits/KitBody.h"
#include "platform/kits/MissileMover.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

namespace {
constexpr const char* kControlsTag = "controls";
constexpr const char* kFireCall = "onfirewithweaponsystem";

// Climbs to the topmost parent, so a child inside a template counts as a template too. o must not
// be null.
bool isTemplate(const SceneObject* o) {
    while (o->parent()) o = o->parent();
    const auto& t = o->scene()->templates();
    return std::find(t.begin(), t.end(), o) != t.end();
}
}  // namespace

// Covers the fire interval only; a running reload is not included.
float WeaponLauncher::cooldown() const {
    return std::max(0.0f, float(nextShot_ - gameTime().time()));
}

void WeaponLauncher::refresh(double now) {
    if (!reloading) return;
    if (now >= reloadEnds_) {
        reloading = false;
        reloadProgress = 0;
        ammo = ammoMax;
    } else {
        // Counts down: with reloadTime 2 and half a second left it is 0.25. A reloadTime of 0 is
        // kept out of the division.
        reloadProgress = reloadTime > 0 ? std::clamp(float((reloadEnds_ - now) / reloadTime), 0.0f, 1.0f) : 0;
    }
}

// Rounds still in the magazine stay in ammo until the reload ends, but shoot refuses to fire them
// meanwhile.
void WeaponLauncher::reload() {
    if (reloading || infiniteAmmo || ammo >= ammoMax) return;
    reloading = true;
    reloadEnds_ = gameTime().time() + std::max(0.0f, reloadTime);
    reloadProgress = reloadTime > 0 ? 1 : 0;
    // With a reloadTime of 0 the end is already reached, so this refills the magazine within the
    // same call.
    refresh(gameTime().time());
}

void WeaponLauncher::update() {
    refresh(gameTime().time());
}

bool WeaponLauncher::shoot() {
    const double now = gameTime().time();
    refresh(now);
    // A shot due within a tenth of a millisecond counts as due: frame times do not add up exactly.
    if (reloading || now < nextShot_ - 1e-4) return false;
    // Reached when the magazine is empty with no reload running, for example when ammo was set to
    // 0 from outside. This call fires nothing, even if the reload finishes at once.
    if (!infiniteAmmo && ammo <= 0) {
        reload();
        return false;
    }
    // Counted from now, not from when the shot was due, so time without firing doesn't build up
    // into a burst.
    nextShot_ = now + std::max(0.0f, fireInterval);
    // The reload time starts with the last shot itself, not after its fire interval.
    if (!infiniteAmmo && --ammo <= 0) reload();
    ++shotsFired;

    flash();
    tellControls();
    SceneObject* shooter = owner;
    if (!shooter) {
        shooter = object();
        while (shooter->parent()) shooter = shooter->parent();
    }
    // At least one round is spawned, even with a count of 0. Three projectiles make four calls to
    // the controls, counting the one for the flash, while shotsFired goes up by one.
    for (int i = 0; i < std::max(1, projectilesPerShot); ++i) {
        spawn(shooter);
        tellControls();
    }
    return true;
}

// Without a template the shot still counts: ammo, flash and control calls have gone ahead, and the
// error is logged once per launcher.
void WeaponLauncher::spawn(SceneObject* shooter) {
    if (!projectile || projectile->destroyed()) {
        if (!warnedProjectile_)
            logError("WeaponLauncher on \"{}\": field \"projectile\" is empty: shots carry no projectile",
                     object()->path());
        warnedProjectile_ = true;
        return;
    }
    Quat rot = object()->rotation();
    if (spread > 0) {
        Engine& e = Engine::current();
        // spread is the full angle: 10 gives up to 5 degrees either way on each of two axes,
        // turned relative to the launcher.
        float h = spread * 0.5f;
        rot = rot * Quat::euler(e.randomRange(-h, h), e.randomRange(-h, h), 0);
    }
    SceneObject* copy = Component::instantiate(projectile, object()->position(), rot);
    if (!copy) return;
    // An Owner already set on the copy is kept.
    if (auto* d = copy->getComponent<DamageBase>(); d && !d->Owner) d->Owner = shooter;
    Vec3 v = rot * Vec3::forward() * launchSpeed;
    if (auto* m = copy->getComponent<MissileMover>()) m->speed = launchSpeed;
    kit::launch(copy, v);
}

void WeaponLauncher::flash() {
    if (!muzzleFlash || muzzleFlash->destroyed()) return;
    if (isTemplate(muzzleFlash)) {
        SceneObject* f = Component::instantiate(muzzleFlash, object()->position(), object()->rotation());
        // The lower limit keeps the copy alive for a moment even when muzzleTime is 0 or negative.
        if (f) destroy(f, std::max(0.01f, muzzleTime));
        return;
    }
    muzzleFlash->setActive(true);
    // Remembers the object switched on, so that EndFlash turns off that one even if muzzleFlash is
    // changed meanwhile.
    flashShown_ = muzzleFlash;
    // Restarts the time for rapid fire: with muzzleTime 0.1, shots at 0 and 0.05 leave the flash
    // on until 0.15.
    cancelInvoke("EndFlash");
    invoke("EndFlash", muzzleTime);
}

void WeaponLauncher::EndFlash() {
    if (flashShown_ && !flashShown_->destroyed()) flashShown_->setActive(false);
    flashShown_ = nullptr;
}

void WeaponLauncher::tellControls() {
    SceneObject* controls = object()->scene()->findWithTag(kControlsTag);
    if (!controls) {
        if (!warnedControls_)
            logError("WeaponLauncher on \"{}\": no active object tagged \"{}\" to tell about the shot",
                     object()->path(), kControlsTag);
        warnedControls_ = true;
        return;
    }
    // Only the first live component that has the operation is called; if none has it, the shot
    // goes on without a message.
    for (const auto& c : controls->components())
        if (!c->destroyed() && c->classInfo().op(kFireCall)) {
            c->callOperation(kFireCall);
            return;
        }
}

NR_REGISTER(WeaponLauncher, c) {
    c.field("projectile", &WeaponLauncher::projectile);
    c.field("launchSpeed", &WeaponLauncher::launchSpeed);
    c.field("projectilesPerShot", &WeaponLauncher::projectilesPerShot);
    c.field("spread", &WeaponLauncher::spread);
    c.field("fireInterval", &WeaponLauncher::fireInterval);
    c.field("ammo", &WeaponLauncher::ammo);
    c.field("ammoMax", &WeaponLauncher::ammoMax);
    c.field("infiniteAmmo", &WeaponLauncher::infiniteAmmo);
    c.field("reloadTime", &WeaponLauncher::reloadTime);
    c.field("muzzleFlash", &WeaponLauncher::muzzleFlash);
    c.field("muzzleTime", &WeaponLauncher::muzzleTime);
    c.field("owner", &WeaponLauncher::owner);
    c.field("reloading", &WeaponLauncher::reloading);
    c.field("reloadProgress", &WeaponLauncher::reloadProgress);
    c.field("shotsFired", &WeaponLauncher::shotsFired);
    c.op("Shoot", &WeaponLauncher::Shoot);
    c.op("Reload", &WeaponLauncher::reload);
    c.op("EndFlash", &WeaponLauncher::EndFlash);
}

}  // namespace nr
