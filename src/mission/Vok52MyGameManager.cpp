#include "mission/Vok52MyGameManager.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "frontend/Robot_Selected.h"
#include "frontend/Vehicleselect.h"
#include "mission/Animals_Handler.h"
#include "mission/Patients_Handler.h"
#include "platform/anim/Animator.h"
#include "platform/kits/FollowCamera.h"
#include "platform/kits/MiniMap.h"
#include "platform/kits/OrbitCamera.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Image.h"

namespace nr {

void Vok52MyGameManager::awake() {
    ins = this;
    int level = keys::read(keys::Clevels);
    // An out-of-range level would leave nothing to play; the nearest level is the kinder answer.
    int clamped = clampStoredIndex(level, int(levels.size()), *this, "levels", "\"Clevels\"");
    currentLevel = clamped < 0 ? level : clamped;

    robotIndex_ = clampStoredIndex(Robot_Selected::c_no, int(robots_player.size()), *this, "robots_player",
                                   "Robot_Selected.c_no");
    if (robotIndex_ >= 0) setActiveAt(robots_player, robotIndex_, true, *this, "robots_player");
    int v = clampStoredIndex(Vehicleselect::c_no, int(Ambulance_Car.size()), *this, "Ambulance_Car",
                             "Vehicleselect.c_no");
    if (v >= 0) setActiveAt(Ambulance_Car, v, true, *this, "Ambulance_Car");
}

void Vok52MyGameManager::onDestroy() {
    // A later scene without a manager must find none rather than a stale one.
    if (ins == this) ins = nullptr;
}

void Vok52MyGameManager::start() {
    activePlayer = robotIndex_ >= 0 ? elementAt(robots_player, robotIndex_, *this, "robots_player") : nullptr;
    if (robot.empty())
        logError("{}: robot is empty, so the controlled robot has no place in it", describe(*this));
    else
        robot[0] = activePlayer;
    followOnMiniMap(activePlayer);

    SceneObject* level = elementAt(levels, currentLevel, *this, "levels");
    if (level) level->setActive(true);
    SceneObject* vehicle = elementAt(dVC, 0, *this, "dVC");
    const std::string levelField = fmt::format("levels[{}]", currentLevel);

    if (currentLevel <= kLastFirstLayoutLevel) {
        placeAt(activePlayer, "activePlayer", childNamed(level, "Robot Position", *this, levelField));
        setActiveRef(PickUpCarCollider, false, *this, "PickUpCarCollider");
        if (SceneObject* c4 = childAt(level, 4, *this, levelField)) c4->setActive(true);
        placeAt(vehicle, "dVC[0]", childAt(level, 1, *this, levelField));
    } else {
        placeAt(activePlayer, "activePlayer", childAt(level, 0, *this, levelField));
        placeAt(vehicle, "dVC[0]", childNamed(level, "Car Position", *this, levelField));
    }
    if (vehicle) vehicle->setActive(true);
}

void Vok52MyGameManager::placeAt(SceneObject* what, std::string_view whatField, SceneObject* where) {
    if (!where) return;
    if (!alive(what)) {
        reportMissing(*this, whatField);
        return;
    }
    what->setPositionAndRotation(where->position(), where->rotation());
}

SceneObject* Vok52MyGameManager::currentLevelObject() const {
    return elementAt(levels, currentLevel, *this, "levels");
}

void Vok52MyGameManager::followOnMiniMap(SceneObject* target) {
    SceneObject* m = required(miniMap, *this, "miniMap");
    if (!m) return;
    if (auto* map = m->getComponent<MiniMap>())
        map->setTarget(target);
    else
        logError("{}: miniMap ({}) carries no MiniMap", describe(*this), m->name());
}

void Vok52MyGameManager::switchCameras(bool orbit) {
    SceneObject* rig = elementAt(robot, 1, *this, "robot");
    if (!rig) return;
    auto* o = rig->getComponent<OrbitCamera>();
    auto* f = rig->getComponent<FollowCamera>();
    if (!o || !f) {
        logError("{}: robot[1] ({}) lacks its {}", describe(*this), rig->name(),
                 !o ? "OrbitCamera" : "FollowCamera");
        return;
    }
    o->setEnabled(orbit);
    f->setEnabled(!orbit);
}

void Vok52MyGameManager::CameraSwitching() {
    switchCameras(true);
}

void Vok52MyGameManager::CameraSwitchingtoTrailCam() {
    switchCameras(false);
}

void Vok52MyGameManager::PickAnimalsByRobot() {
    // The other families' scenes play the same pick-up with their own twin of the patient handler.
    if (Patients_Handler* h = Patients_Handler::instance)
        h->PickAnimals();
    else if (Animals_Handler* a = Animals_Handler::instance)
        a->PickAnimals();
    else
        logError(
            "{}: neither Patients_Handler.instance nor Animals_Handler.instance is set; no patient to show",
            describe(*this));
}

void Vok52MyGameManager::PickAnimalsByCar() {}

void Vok52MyGameManager::ControllSwitchToDvc() {
    setActiveAt(dVC, 1, true, *this, "dVC");
    setActiveAt(dVC, 2, true, *this, "dVC");
    for (int i = 0; i < 3; ++i) setActiveAt(robot, i, false, *this, "robot");
    if (SceneObject* c1 = childAt(currentLevelObject(), 1, *this, fmt::format("levels[{}]", currentLevel)))
        c1->setActive(true);
    followOnMiniMap(elementAt(dVC, 0, *this, "dVC"));
}

void Vok52MyGameManager::am_anim() {
    if (Animator* a = required(ambulance_anim, *this, "ambulance_anim")) a->play("am1");
    invoke("wait", 8);
    invoke("wait12", 5.5f);
}

void Vok52MyGameManager::wait12() {
    setActiveRef(fadePnnel, true, *this, "fadePnnel");
}

void Vok52MyGameManager::wait() {
    setActiveRef(fadePnnel, false, *this, "fadePnnel");
    if (Animator* a = required(ambulance_anim, *this, "ambulance_anim")) a->play("am");
    if (Patients_Handler* h = Patients_Handler::instance) {
        setActiveRef(h->stretcher, false, *h, "stretcher");
        setActiveAt(h->animalPickByRobot, 0, false, *h, "animalPickByRobot");
    } else {
        logError("{}: Patients_Handler.instance is not set; the stretcher stays", describe(*this));
    }
    invoke("again", 4);
}

void Vok52MyGameManager::again() {
    setActiveRef(PickUpCarCollider, true, *this, "PickUpCarCollider");
    setActiveAt(robot, 1, true, *this, "robot");
    setActiveAt(robot, 3, false, *this, "robot");
}

}  // namespace nr

using nr::Vok52MyGameManager;

NR_REGISTER(Vok52MyGameManager, c) {
    c.shared("ins", &Vok52MyGameManager::ins);
    c.field("robots_player", &Vok52MyGameManager::robots_player);
    c.field("Ambulance_Car", &Vok52MyGameManager::Ambulance_Car);
    c.field("objectivePanel", &Vok52MyGameManager::objectivePanel);
    c.field("robot", &Vok52MyGameManager::robot);
    c.field("dVC", &Vok52MyGameManager::dVC);
    c.field("parkingImage", &Vok52MyGameManager::parkingImage);
    c.field("currentLevel", &Vok52MyGameManager::currentLevel);
    c.field("activePlayer", &Vok52MyGameManager::activePlayer);
    c.field("levels", &Vok52MyGameManager::levels);
    c.field("levelobjects", &Vok52MyGameManager::levelobjects);
    c.field("PickUpCarCollider", &Vok52MyGameManager::PickUpCarCollider);
    c.field("backgroundcollider", &Vok52MyGameManager::backgroundcollider);
    c.field("fadePnnel", &Vok52MyGameManager::fadePnnel);
    c.field("miniMap", &Vok52MyGameManager::miniMap);
    c.field("ambulance_anim", &Vok52MyGameManager::ambulance_anim);
    c.op("CameraSwitching", &Vok52MyGameManager::CameraSwitching);
    c.op("CameraSwitchingtoTrailCam", &Vok52MyGameManager::CameraSwitchingtoTrailCam);
    c.op("PickAnimalsByRobot", &Vok52MyGameManager::PickAnimalsByRobot);
    c.op("PickAnimalsByCar", &Vok52MyGameManager::PickAnimalsByCar);
    c.op("ControllSwitchToDvc", &Vok52MyGameManager::ControllSwitchToDvc);
    c.op("am_anim", &Vok52MyGameManager::am_anim);
    c.op("wait12", &Vok52MyGameManager::wait12);
    c.op("wait", &Vok52MyGameManager::wait);
    c.op("again", &Vok52MyGameManager::again);
    c.order(-40);
}
