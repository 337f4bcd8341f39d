/*
 * Switches the rescue vehicle between ground and flying form and feeds the flight kit its speed.
 * The two handlers mirror each other: each hides the lists, shows its own panel and button, swaps
 * the two main vehicles, copies the pose across and then points the mini-map at the new one.
 * move_forward() only stores the button state; update() turns it into speed on each frame.
 * cutControls() overrides that for the rest of the controller's life, because nothing clears cut_
 * again.
 */
#include "transform/FlyingControls.h"

#include "core/SceneRefs.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/RadarMap.h"
#include "platform/services/Console.h"

namespace nr {

namespace {

void setAll(const std::vector<SceneObject*>& list, bool active, const Component& owner,
            std::string_view field) {
    // Goes by index so that setActiveAt can be given the list, the position and the field name of
    // the element.
    for (int i = 0; i < int(list.size()); ++i) setActiveAt(list, i, active, owner, field);
}

}  // namespace

void FlyingControls::FlyControlsHandler() {
    isFly = true;
    setAll(ambulance, false, *this, "ambulance");
    setAll(GroundControls, false, *this, "GroundControls");
    // Hides the whole list first; of it, only element 0 is shown again further down.
    setAll(FlyingAmbulance, false, *this, "FlyingAmbulance");
    setAll(FlyControls, true, *this, "FlyControls");
    setActiveRef(FlyButton, false, *this, "FlyButton");
    setActiveRef(GroundButton, true, *this, "GroundButton");
    SceneObject* ground = required(MianGroundAmbulance, *this, "MianGroundAmbulance");
    SceneObject* flying = required(MianFlyingAmbulance, *this, "MianFlyingAmbulance");
    if (ground) ground->setActive(false);
    if (flying) flying->setActive(true);
    // The pose is copied only when both vehicles exist; with one missing, the other is still
    // switched but stays where it was.
    if (ground && flying) flying->setPositionAndRotation(ground->position(), ground->rotation());
    setActiveAt(FlyingAmbulance, 0, true, *this, "FlyingAmbulance");
    followOnMiniMap(flying);
    if (twin_.clearsRadarOnFly) clearRadarPlayer();
}

void FlyingControls::GroundControlsHandler() {
    isFly = false;
    setAll(FlyingAmbulance, false, *this, "FlyingAmbulance");
    setAll(ambulance, false, *this, "ambulance");
    setAll(GroundControls, true, *this, "GroundControls");
    setAll(FlyControls, false, *this, "FlyControls");
    setActiveRef(FlyButton, true, *this, "FlyButton");
    setActiveRef(GroundButton, false, *this, "GroundButton");
    SceneObject* ground = required(MianGroundAmbulance, *this, "MianGroundAmbulance");
    SceneObject* flying = required(MianFlyingAmbulance, *this, "MianFlyingAmbulance");
    if (ground) ground->setActive(true);
    if (flying) flying->setActive(false);
    // The reverse copy: the ground vehicle takes over the place and heading the flight ended with.
    if (ground && flying) ground->setPositionAndRotation(flying->position(), flying->rotation());
    followOnMiniMap(ground);
    if (twin_.clearsRadarOnGround) clearRadarPlayer();
}

// Leaves isFly, the mode buttons and the two main vehicles as they are, unlike
// DisableAllFlyControls().
void FlyingControls::DisableAllControls() {
    setAll(FlyingAmbulance, false, *this, "FlyingAmbulance");
    setAll(ambulance, false, *this, "ambulance");
    setAll(GroundControls, false, *this, "GroundControls");
    setAll(FlyControls, false, *this, "FlyControls");
}

void FlyingControls::DisableAllFlyControls() {
    // Must run first: it shows the ground panel, which the next step hides again.
    GroundControlsHandler();
    setAll(GroundControls, false, *this, "GroundControls");
    setAll(FlyControls, false, *this, "FlyControls");
}

void FlyingControls::cutControls() {
    // update() writes the kit's speed on each frame while the vehicle is active, so without this
    // flag a button pressed later would set it moving again.
    cut_ = true;
    ismoving = false;
    // The flag is already set here, so the cut holds even when there is no flying vehicle to stop
    // now.
    if (!alive(MianFlyingAmbulance)) return;
    if (FlightSystem* kit = MianFlyingAmbulance->getComponent<FlightSystem>()) {
        kit->useInput = false;
        kit->speed = 0;
        kit->axisControl({});
        kit->turnControl(0);
    }
}

void FlyingControls::update() {
    // The feed follows the flying vehicle's activity, not isFly.
    if (!alive(MianFlyingAmbulance) || !MianFlyingAmbulance->activeInHierarchy()) return;
    FlightSystem* kit = FlightSystem::instance;
    if (!kit) {
        if (!speedReported_)
            logError("{}: MianFlyingAmbulance ({}) is active but no FlightSystem runs to take its speed",
                     describe(*this), MianFlyingAmbulance->path());
        speedReported_ = true;
        return;
    }
    // Written on each frame, so releasing the button drops the speed to 0 on the next update.
    kit->speed = ismoving && !cut_ ? flyingspeed : 0;
}

void FlyingControls::clearRadarPlayer() {
    // Scenes without a radar map are normal: there is simply nothing to clear.
    if (RadarMap* radar = RadarMap::instance)
        radar->clearPlayer();
    else
        logDebug("{}: no radar map to clear", describe(*this));
}

void FlyingControls::followOnMiniMap(SceneObject* target) {
    if (!target) return;
    if (Vok52MyGameManager* m = Vok52MyGameManager::ins)
        m->followOnMiniMap(target);
    else
        // The families' scenes fly without the mission's level manager, and so without its mini-map.
        logDebug("{}: Vok52MyGameManager.ins is not set; no mini-map to point", describe(*this));
}

}  // namespace nr
