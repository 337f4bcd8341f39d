/*
 * Runs a timed reset in three steps, started by the player touching the trigger. onTriggerEnter
 * freezes the vehicles and books till; till switches objects on and off, moves the vehicles and
 * the robot to their spots and books iskin; iskin releases the vehicles. The helpers show, freeze
 * and park take the field's name along with the pointer, so that a message can say which reference
 * it is about.
 */
#include "transform/changecar.h"

#include "core/SceneRefs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void changecar::show(SceneObject* o, bool shown, const char* field) {
    setActiveRef(o, shown, *this, field);
}

// Switches the body between kinematic, where forces and collisions don't move it, and simulated. A
// null result from required ends the call; an object without a Rigidbody is logged with its field
// and path, and the caller goes on to the next vehicle.
void changecar::freeze(SceneObject* vehicle, bool frozen, const char* field) {
    SceneObject* v = required(vehicle, *this, field);
    if (!v) return;
    if (auto* body = v->getComponent<Rigidbody>())
        body->isKinematic = frozen;
    else
        logError("{}: {} ({}) carries no Rigidbody", describe(*this), field, v->path());
}

void changecar::park(SceneObject* o, const Spot& spot, const char* field) {
    // Pitch and roll are set to 0, so a vehicle that came in tilted ends up upright. A heading may
    // lie outside one turn: kRobot's -366.766 is the same direction as -6.766.
    if (SceneObject* v = required(o, *this, field))
        v->setPositionAndRotation(spot.position, Quat::euler(0, spot.heading, 0));
}

void changecar::onTriggerEnter(Collider* other) {
    // The collider and its object are tested before the tag is read; a contact not tagged Player
    // changes nothing.
    if (!other || !other->object() || !other->object()->compareTag("Player")) return;
    show(emptypannel, true, "emptypannel");
    show(dummyamb, false, "dummyamb");
    show(dummybike, false, "dummybike");
    show(dummycar, false, "dummycar");
    show(dummyfirecar, false, "dummyfirecar");
    // The bodies stay kinematic from here until iskin, 3.5 + 1 = 4.5 s in all, so they are already
    // frozen when till moves them.
    freeze(origamb, true, "origamb");
    freeze(origcar, true, "origcar");
    freeze(origbike, true, "origbike");
    freeze(firecar, true, "firecar");
    invoke("till", kResetDelay);
}

void changecar::till() {
    show(origbike, true, "origbike");
    show(origcar, true, "origcar");
    show(origamb, true, "origamb");
    show(robot, true, "robot");
    show(firecar, true, "firecar");
    show(maincam, true, "maincam");
    show(maincanvas, true, "maincanvas");
    show(bikecam, false, "bikecam");
    show(bikecanvas, false, "bikecanvas");
    show(ambcam, false, "ambcam");
    show(ambcanvas, false, "ambcanvas");
    show(sportcam, false, "sportcam");
    show(sportcanvas, false, "sportcanvas");
    show(firecanvas, false, "firecanvas");
    show(firecamera, false, "firecamera");
    show(carparticle, true, "carparticle");
    show(bikeparticle, true, "bikeparticle");
    show(ambulanceparticle, true, "ambulanceparticle");
    show(fireparticle, true, "fireparticle");
    park(origamb, kAmbulance, "origamb");
    park(origcar, kCar, "origcar");
    park(origbike, kBike, "origbike");
    park(firecar, kFireEngine, "firecar");
    park(robot, kRobot, "robot");
    show(changecar1, false, "changecar1");
    show(flighcam, false, "flighcam");
    show(flightui, false, "flightui");
    show(flybike, false, "flybike");
    show(flyui2, false, "flyui2");
    show(flyui3, false, "flyui3");
    invoke("iskin", kReleaseDelay);
}

void changecar::iskin() {
    freeze(origamb, false, "origamb");
    freeze(origcar, false, "origcar");
    freeze(origbike, false, "origbike");
    freeze(firecar, false, "firecar");
}

}  // namespace nr

using nr::changecar;

NR_REGISTER(changecar, c) {
    c.field("dummyamb", &changecar::dummyamb);
    c.field("dummycar", &changecar::dummycar);
    c.field("dummybike", &changecar::dummybike);
    c.field("origbike", &changecar::origbike);
    c.field("origcar", &changecar::origcar);
    c.field("origamb", &changecar::origamb);
    c.field("robot", &changecar::robot);
    c.field("maincam", &changecar::maincam);
    c.field("maincanvas", &changecar::maincanvas);
    c.field("bikecam", &changecar::bikecam);
    c.field("bikecanvas", &changecar::bikecanvas);
    c.field("ambcam", &changecar::ambcam);
    c.field("ambcanvas", &changecar::ambcanvas);
    c.field("sportcam", &changecar::sportcam);
    c.field("sportcanvas", &changecar::sportcanvas);
    c.field("emptypannel", &changecar::emptypannel);
    c.field("flighcam", &changecar::flighcam);
    c.field("flightui", &changecar::flightui);
    c.field("carparticle", &changecar::carparticle);
    c.field("bikeparticle", &changecar::bikeparticle);
    c.field("ambulanceparticle", &changecar::ambulanceparticle);
    c.field("changecar1", &changecar::changecar1);
    c.field("flybike", &changecar::flybike);
    c.field("flyui2", &changecar::flyui2);
    c.field("flyui3", &changecar::flyui3);
    c.field("firecar", &changecar::firecar);
    c.field("dummyfirecar", &changecar::dummyfirecar);
    c.field("firecanvas", &changecar::firecanvas);
    c.field("firecamera", &changecar::firecamera);
    c.field("fireparticle", &changecar::fireparticle);
    // The delayed calls pass these names as strings, so renaming one here means changing the
    // matching invoke as well.
    c.op("till", &changecar::till);
    c.op("iskin", &changecar::iskin);
}
