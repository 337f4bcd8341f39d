/*
 * Makes the station the player walks into the current one, hands its `CarDoor` to GameSetup and
 * switches the station's own objects. `ins` is one pointer for all stations: start() sets it as
 * well, so until the player enters one it names the last started.
 */
#include "mission/ontrigg.h"

#include "combat/GameSetup.h"
#include "core/SceneRefs.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void ontrigg::onTriggerEnter(Collider* other) {
    if (!other || !other->object() || !other->object()->compareTag("Player")) return;
    // With several stations, boarding must use the one the player is at, not the one that started last.
    ins = this;
    // Without a GameSetup the door goes unrecorded, but the three switches below still run.
    if (GameSetup* setup = GameSetup::ins)
        setup->MyDoor = CarDoor;
    else
        logError("{}: GameSetup.ins is not set; the door of this station is not recorded", describe(*this));
    setActiveRef(door, true, *this, "door");
    setActiveRef(collider, false, *this, "collider");
    setActiveRef(maincanvas, false, *this, "maincanvas");
}

}  // namespace nr

using nr::ontrigg;

NR_REGISTER(ontrigg, c) {
    c.field("bikecam", &ontrigg::bikecam);
    c.field("bikecanvas", &ontrigg::bikecanvas);
    c.field("maincam", &ontrigg::maincam);
    c.field("maincanvas", &ontrigg::maincanvas);
    c.field("robot", &ontrigg::robot);
    c.field("dummy", &ontrigg::dummy);
    c.field("collider", &ontrigg::collider);
    c.field("door", &ontrigg::door);
    c.field("CarDoor", &ontrigg::CarDoor);
    // As a shared field the pointer returns to null, its value at registration, on a reset.
    c.shared("ins", &ontrigg::ins);
}
