/*
 * Plays the door animations of a parked vehicle and switches the scene from the robot to the
 * vehicle. OpenCar and CloseCar differ only in the state name they pass to playDoor, which looks
 * up the door through GameSetup::ins at each call, so a door recorded later is picked up. waitt
 * works on the station's objects instead; the order of the three calls is up to whoever invokes
 * the registered operations.
 */
#include "transform/EnteringCar.h"

#include "combat/GameSetup.h"
#include "core/SceneRefs.h"
#include "mission/ontrigg.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void EnteringCar::playDoor(const char* state) {
    GameSetup* setup = GameSetup::ins;
    if (!setup) {
        logError("{}: GameSetup.ins is not set, so there is no door to play \"{}\" on", describe(*this),
                 state);
        return;
    }
    SceneObject* door = required(setup->MyDoor, *setup, "MyDoor");
    if (!door) return;
    if (auto* anim = door->getComponentInChildren<Animator>(true))
        anim->play(state);
    else
        logError("{}: the door {} (GameSetup.ins.MyDoor) carries no Animator for \"{}\"", describe(*this),
                 door->path(), state);
}

void EnteringCar::OpenCar() {
    playDoor("dooropen");
}

void EnteringCar::CloseCar() {
    playDoor("DoorClose");
}

void EnteringCar::waitt() {
    ontrigg* station = ontrigg::ins;
    // Without a station the handover stops before the first switch, so the robot is not hidden
    // with no vehicle view to replace it.
    if (!station || station->destroyed()) {
        logError("{}: ontrigg.ins is not set; the robot stays outside", describe(*this));
        return;
    }
    setActiveRef(station->maincam, false, *station, "maincam");
    setActiveRef(station->bikecam, true, *station, "bikecam");
    setActiveRef(station->bikecanvas, true, *station, "bikecanvas");
    setActiveRef(station->robot, false, *station, "robot");
    setActiveRef(station->dummy, false, *station, "dummy");
    setActiveRef(station->door, false, *station, "door");
    // The coin display belongs to another singleton, so its absence is only logged and the
    // handover above stands.
    if (GameSetup* setup = GameSetup::ins)
        setActiveRef(setup->coinsss, true, *setup, "coinsss");
    else
        logError("{}: GameSetup.ins is not set; the coin display stays hidden", describe(*this));
}

}  // namespace nr

using nr::EnteringCar;

NR_REGISTER(EnteringCar, c) {
    c.op("OpenCar", &EnteringCar::OpenCar);
    c.op("CloseCar", &EnteringCar::CloseCar);
    c.op("waitt", &EnteringCar::waitt);
}
