#pragma once
// A weapon launcher: fires copies of a projectile template from its own position and direction, with a
// rate of fire, a magazine that reloads over a time, and a muzzle flash. Each shot also tells the player's
// control object (tagged "controls") through its operation "onfirewithweaponsystem": once for the
// flash and once per projectile.

#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

namespace nr {

class WeaponLauncher : public Component {
  public:
    /// Projectile template (usually held in the scene's templates).
    SceneObject* projectile = nullptr;
    /// Speed the projectile leaves with, along the launcher's forward direction.
    float launchSpeed = 80;
    /// Projectiles per shot, spread over `spread` degrees around the forward direction.
    int projectilesPerShot = 1;
    float spread = 0;
    /// Seconds between two shots.
    float fireInterval = 0.2f;
    int ammo = 30;
    int ammoMax = 30;
    bool infiniteAmmo = false;
    /// Seconds to refill an empty magazine; a reload starts when the last round has gone.
    float reloadTime = 2;
    /// Shown at each shot: a template is copied and removed after `muzzleTime`, a scene object is
    /// switched on for that long.
    SceneObject* muzzleFlash = nullptr;
    float muzzleTime = 0.1f;
    /// The shooter, written into the projectile's damage; empty: the launcher's topmost parent.
    SceneObject* owner = nullptr;

    // state, readable
    bool reloading = false;
    /// Share of the reload still to go: 1 when it begins, 0 when the magazine is full again (and while
    /// not reloading).
    float reloadProgress = 0;
    int shotsFired = 0;

    /// Fires if the rate of fire and the magazine allow it; true when a shot left.
    bool shoot();
    /// Starts refilling the magazine (nothing when it is full or a reload runs).
    void reload();
    /// Seconds until the next shot is allowed.
    float cooldown() const;

    /// The operation form of shoot(), for buttons and delayed calls.
    void Shoot() { shoot(); }
    /// Switches a scene-object muzzle flash off again (scheduled by a shot).
    void EndFlash();

    void update() override;

  private:
    void refresh(double now);
    void spawn(SceneObject* shooter);
    void flash();
    void tellControls();

    double nextShot_ = 0;
    double reloadEnds_ = 0;
    bool warnedControls_ = false;
    bool warnedProjectile_ = false;
    Weak<SceneObject> flashShown_;
};

}  // namespace nr
