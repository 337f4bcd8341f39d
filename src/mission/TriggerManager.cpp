/*
 * Drives the steps of a rescue from trigger zones, with one class serving them all and the
 * object's name choosing the role. Zone events either raise a flag, which update turns into a
 * filling ring, or schedule a hand-over step by name. Parking leads to CarToRobot, the pick-up to
 * RoboPick, boarding to AnimalInCar or CTR, and the destination to GameComplete. The flags belong
 * to the single instance, while the ring, the fade panel, the vehicle and the level objects are
 * shared through Vok52MyGameManager::ins.
 */
#include "mission/TriggerManager.h"

#include "core/SceneRefs.h"
#include "core/VehicleFlight.h"
#include "mission/Vok52GAME_MANAGER.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/Engine.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Image.h"

namespace nr {

namespace {

constexpr std::string_view kLevels = "Vok52MyGameManager.levels";
constexpr std::string_view kLevelChildren = "Vok52MyGameManager.levels[currentLevel]";
constexpr std::string_view kRobot = "Vok52MyGameManager.robot";
constexpr std::string_view kDvc = "Vok52MyGameManager.dVC";
constexpr std::string_view kPickUp = "Vok52MyGameManager.PickUpCarCollider";
constexpr std::string_view kFade = "Vok52MyGameManager.fadePnnel";

// The same name has two uses: on the object that enters it means the vehicle, and on this
// behaviour's own object it selects the Boarding role.
bool isVehicle(const SceneObject* o) {
    return o->name() == "CAR";
}
bool isPlayer(const SceneObject* o) {
    return o->compareTag("Player");
}

}  // namespace

// The names are compared exactly, so renaming a zone in the scene turns it into Other, which
// ignores the events.
TriggerManager::Role TriggerManager::role() const {
    const std::string& n = object()->name();
    if (n == "Cube3") return Role::PickUp;
    if (n == "CAR") return Role::Boarding;
    if (n == "Cube1") return Role::Parking;
    if (n == "Cube2") return Role::Destination;
    return Role::Other;
}

// Logs an error on each failed call and returns null, so callers must test the result. A destroyed
// manager counts as missing.
Vok52MyGameManager* TriggerManager::manager() const {
    Vok52MyGameManager* m = Vok52MyGameManager::ins;
    if (!m || m->destroyed()) {
        logError("{}: Vok52MyGameManager.ins is not set (the scene has no level manager)", describe(*this));
        return nullptr;
    }
    return m;
}

// The index is a position under the level object, so the order of the level's children matters:
// child 1 is the parking zone and child 2 the destination.
SceneObject* TriggerManager::levelChild(Vok52MyGameManager& m, int index) const {
    return childAt(elementAt(m.levels, m.currentLevel, *this, kLevels), index, *this, kLevelChildren);
}

// A kinematic body is not moved by forces, which keeps the vehicle in place during a hand-over.
// Fading is the step that releases it.
void TriggerManager::holdVehicle(bool hold) {
    Vok52MyGameManager* m = manager();
    SceneObject* vehicle = m ? elementAt(m->dVC, 0, *this, kDvc) : nullptr;
    if (!vehicle) return;
    if (auto* body = vehicle->getComponent<Rigidbody>())
        body->isKinematic = hold;
    else
        logError("{}: {} (Vok52MyGameManager.dVC[0]) carries no Rigidbody", describe(*this), vehicle->path());
}

void TriggerManager::fade() {
    if (Vok52MyGameManager* m = manager()) setActiveRef(m->fadePnnel, true, *this, kFade);
    // Scheduled even when the panel is missing, because Fading also frees the vehicle.
    invoke("Fading", kFadeSeconds);
}

void TriggerManager::showRing(bool shown) {
    Vok52MyGameManager* m = manager();
    if (!m) return;
    if (Image* ring = required(m->parkingImage, *this, "Vok52MyGameManager.parkingImage"))
        ring->object()->setActive(shown);
}

// --- zone events -------------------------------------------------------------------------------------

void TriggerManager::onTriggerEnter(Collider* other) {
    if (!other || !other->object()) return;
    SceneObject* o = other->object();
    switch (role()) {
        case Role::Parking:
            if (!isVehicle(o)) return;
            // Starts the ring; the hand-over itself waits until fillRing has filled it.
            checking = true;
            holdVehicle(true);
            return;
        case Role::PickUp:
            if (!isPlayer(o)) return;
            fade();
            invoke("RoboPick", kHandOverDelay);
            holdVehicle(true);
            return;
        case Role::Destination:
            if (!isVehicle(o) && !isPlayer(o)) return;
            isGameOver = true;
            holdVehicle(true);
            // The robot on foot wins on arrival, without the ring.
            if (isPlayer(o)) GameComplete();
            return;
        case Role::Boarding: {
            if (!isPlayer(o)) return;
            Vok52MyGameManager* m = manager();
            if (!m) return;
            // Set ahead of the test below, so that in a story level the first boarding already
            // goes to AnimalInCar. Above those levels the first boarding runs CTR and the next one
            // AnimalInCar.
            if (m->currentLevel <= kLastStoryLevel) roboDrivingCheck = 1;
            setActiveRef(m->PickUpCarCollider, false, *this, kPickUp);
            fade();
            if (roboDrivingCheck == 1) {
                invoke("AnimalInCar", kHandOverDelay);
            } else {
                // Above the story levels the first boarding fetches the patient by car.
                roboDrivingCheck = 1;
                invoke("CTR", kHandOverDelay);
            }
            return;
        }
        case Role::Other:
            return;
    }
}

// Raises the flag again for as long as the vehicle stays, even after fillRing or GameComplete has
// cleared it. That is why the hand-over and the win have their own guards, counter and
// successCheck.
void TriggerManager::onTriggerStay(Collider* other) {
    if (!other || !other->object() || !isVehicle(other->object())) return;
    Role r = role();
    if (r == Role::Parking) {
        checking = true;
        showRing(true);
    } else if (r == Role::Destination) {
        isGameOver = true;
        showRing(true);
    }
}

void TriggerManager::onTriggerExit(Collider* other) {
    if (!other || !other->object() || !isVehicle(other->object())) return;
    Role r = role();
    if (r == Role::Parking) {
        checking = false;
        showRing(true);
    } else if (r == Role::Destination) {
        isGameOver = false;
        showRing(true);
    }
}

// --- progress ring -------------------------------------------------------------------------------------

void TriggerManager::update() {
    // Reads `ins` directly because manager() would log an error in each frame; ringReported_ keeps
    // this report to one.
    Vok52MyGameManager* m = Vok52MyGameManager::ins;
    Image* ring = m && !m->destroyed() ? m->parkingImage : nullptr;
    if (!ring || ring->destroyed()) {
        if (!ringReported_) {
            ringReported_ = true;
            if (!m)
                logError("{}: Vok52MyGameManager.ins is not set; the progress ring stays still",
                         describe(*this));
            else
                reportMissing(*this, "Vok52MyGameManager.parkingImage");
        }
        return;
    }
    fillRing(*ring);
}

void TriggerManager::fillRing(Image& ring) {
    // Dereferenced without a test: update has just checked the manager and the ring, so call this
    // from there.
    Vok52MyGameManager& m = *Vok52MyGameManager::ins;
    // Scaled by the frame time, so the filling takes equally long at different frame rates.
    const float step = kRingFillRate * gameTime().deltaTime();
    if (checking) {
        ring.setFillAmount(ring.fillAmount() + step);
        if (ring.fillAmount() < 1) return;
        ring.object()->setActive(false);
        // Lets the hand-over run once per instance, although stay events can set `checking` again
        // and fill the ring anew.
        if (counter == 0) {
            counter = 2;
            if (SceneObject* parking = levelChild(m, 1)) parking->setActive(false);
            invoke("Fading", kFadeSeconds);
            invoke("CarToRobot", kHandOverDelay);
            setActiveRef(m.fadePnnel, true, *this, kFade);
        }
        checking = false;
    } else if (isGameOver) {
        ring.setFillAmount(ring.fillAmount() + step);
        if (ring.fillAmount() < 1) return;
        ring.object()->setActive(false);
        // After the win a vehicle still in the zone raises isGameOver again; successCheck stops
        // the ring from declaring the win a second time.
        if (successCheck == 0) GameComplete();
    } else {
        // With neither flag set the ring is emptied, so a vehicle that leaves early has to start
        // from zero.
        ring.setFillAmount(0);
    }
}

// --- hand-over steps -----------------------------------------------------------------------------------

void TriggerManager::RoboPick() {
    Vok52MyGameManager* m = manager();
    if (!m) return;
    // Story levels reveal the destination already at the pick-up; in the others AnimalInCar does
    // it.
    if (m->currentLevel <= kLastStoryLevel)
        if (SceneObject* destination = levelChild(*m, 2)) destination->setActive(true);
    if (SceneObject* zone = required(m->PickUpCarCollider, *this, kPickUp)) {
        if (auto* marker = zone->getComponentInChildren<MiniMapMarker>(true)) {
            marker->setEnabled(true);
            // A marker on the zone object itself is left alone here, because the level test below
            // decides whether the zone is active.
            if (marker->object() != zone) marker->object()->setActive(true);
        } else {
            logError("{}: {} (Vok52MyGameManager.PickUpCarCollider) carries no MiniMapMarker",
                     describe(*this), zone->path());
        }
    }
    m->PickAnimalsByRobot();
    // Child 4 is the one CarToRobot switched on for the walk to the pick-up.
    for (int i : {4, 3})
        if (SceneObject* c = levelChild(*m, i)) c->setActive(false);
    if (m->currentLevel != 0) {
        setActiveRef(m->PickUpCarCollider, true, *this, kPickUp);
    } else {
        // Level 0 walks through the door zone first; the ambulance sequence brings the boarding zone.
        setActiveRef(m->backgroundcollider, true, *this, "Vok52MyGameManager.backgroundcollider");
        setActiveRef(m->PickUpCarCollider, false, *this, kPickUp);
    }
    showRing(false);
}

void TriggerManager::AnimalInCar() {
    Vok52MyGameManager* m = manager();
    if (!m) return;
    // The mirror of CarToRobot: the map follows the vehicle, the three robot objects go off and
    // the vehicle's entries 1 and 2 come on. Entry 0 is the vehicle itself and is not switched.
    if (SceneObject* vehicle = elementAt(m->dVC, 0, *this, kDvc)) m->followOnMiniMap(vehicle);
    m->PickAnimalsByCar();
    for (int i = 0; i < 3; ++i) setActiveAt(m->robot, i, false, *this, kRobot);
    setActiveAt(m->dVC, 2, true, *this, kDvc);
    setActiveAt(m->dVC, 1, true, *this, kDvc);
    setActiveRef(m->PickUpCarCollider, false, *this, kPickUp);
    if (SceneObject* c = levelChild(*m, 2)) c->setActive(true);
}

void TriggerManager::CTR() {
    // The first boarding above the story levels ends here; the level manager makes the switch to
    // the vehicle.
    if (Vok52MyGameManager* m = manager()) m->ControllSwitchToDvc();
}

void TriggerManager::CarToRobot() {
    Vok52MyGameManager* m = manager();
    if (!m) return;
    SceneObject* robot = elementAt(m->robot, 0, *this, kRobot);
    if (robot) m->followOnMiniMap(robot);
    SceneObject* level = elementAt(m->levels, m->currentLevel, *this, kLevels);
    SceneObject* spot = childNamed(level, "Robot Position", *this, kLevelChildren);
    // Needs both the robot and the marker; without either, the robot keeps its pose and the
    // remaining steps still run.
    if (robot && spot) {
        // The marker's pose within its level, given to the robot within its own parent; the content keeps
        // both parents at the origin, so this is where the marker stands.
        robot->setLocalPosition(spot->localPosition());
        robot->setRotation(spot->localRotation());
    }
    if (SceneObject* c = levelChild(*m, 4)) c->setActive(true);
    // The robot is switched on after it has been placed, so it does not appear at its old position
    // first.
    for (int i = 0; i < 3; ++i) setActiveAt(m->robot, i, true, *this, kRobot);
    VehicleFlight* flight = VehicleFlight::published();
    // A flight in progress is ended before the vehicle's entries are switched off below.
    if (flight && flight->flying()) flight->returnToGround();
    setActiveAt(m->dVC, 2, false, *this, kDvc);
    setActiveAt(m->dVC, 1, false, *this, kDvc);
}

void TriggerManager::Fading() {
    if (Vok52MyGameManager* m = manager()) setActiveRef(m->fadePnnel, false, *this, kFade);
    // Ends the hold set on entering the parking or pick-up zone; without this call the vehicle
    // would stay kinematic.
    holdVehicle(false);
}

void TriggerManager::GameComplete() {
    successCheck += 1;
    // This is the instance's own flag, cleared to stop the ring. The flag of the same name in
    // Vok52GAME_MANAGER is a separate one and marks the whole game as over.
    isGameOver = false;
    Vok52GAME_MANAGER::isGameOver = true;
    if (Vok52GAME_MANAGER* flow = Vok52GAME_MANAGER::instance)
        flow->GameComplete();
    else
        logError("{}: Vok52GAME_MANAGER.instance is not set; the win cannot be declared", describe(*this));
}

}  // namespace nr

using nr::TriggerManager;

NR_REGISTER(TriggerManager, c) {
    c.field("counter", &TriggerManager::counter);
    c.field("checking", &TriggerManager::checking);
    c.field("roboDrivingCheck", &TriggerManager::roboDrivingCheck);
    c.field("isGameOver", &TriggerManager::isGameOver);
    c.field("successCheck", &TriggerManager::successCheck);
    // The invoke calls above name their steps by string, so these names and those strings must be
    // changed together.
    c.op("RoboPick", &TriggerManager::RoboPick);
    c.op("AnimalInCar", &TriggerManager::AnimalInCar);
    c.op("CTR", &TriggerManager::CTR);
    c.op("CarToRobot", &TriggerManager::CarToRobot);
    c.op("Fading", &TriggerManager::Fading);
    c.op("GameComplete", &TriggerManager::GameComplete);
}
