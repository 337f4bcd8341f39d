/*
 * Builds a mission scene detached from the engine, fills the managers' public fields by hand, and
 * then hands the parentless objects to the scene in one go and runs a frame. Detached building
 * matters because level start reads those fields, so a test can still empty a list or rename a
 * marker between build and goLive. Tests that need no such change call play, which stores the
 * level number first. The fixture's pointers are null until build has run.
 */
#pragma once
// A small mission scene built in code: eleven levels laid out in a row, four robots, the vehicle with
// three models, the panels, the clock and the managers, wired the way the city scene wires them.

#include "../platform/EngineFixture.h"

#include "mission/Patients_Handler.h"
#include "mission/TIMER.h"
#include "mission/Vok52GAME_MANAGER.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/anim/Animator.h"
#include "platform/kits/FollowCamera.h"
#include "platform/kits/MiniMap.h"
#include "platform/kits/OrbitCamera.h"
#include "platform/scene/Registry.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace nr::test {

/// Where level i's start markers stand.
inline Vec3 robotStart(int i) {
    // Levels stand 100 apart on x and the markers within a level differ too, so a wrong level or
    // marker gives a visibly wrong position: level 9 gives (900, 0, 10).
    return {float(i) * 100, 0, 10};
}
inline Vec3 carStart(int i) {
    return {float(i) * 100, 0, -10};
}
inline Vec3 child0(int i) {
    return {float(i) * 100 + 3, 0, 0};
}
inline Vec3 child1(int i) {
    return {float(i) * 100 + 6, 0, 0};
}

class MissionTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        // The mission flags, the clock flag and the garage selections are static members, which
        // outlive a test within one process, so the registry is asked to reset shared fields
        // before every test.
        Registry::get().resetSharedFields();
    }

    SceneObject* make(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
        SceneObject* o = scene().createDetached(name, parent);
        o->setActive(active);
        // Children reach the scene through their parent, so they stay out of roots. An object made
        // after goLive is not live yet; the test must pass it to scene().goLive itself.
        if (!parent) roots.push_back(o);
        return o;
    }

    /// Builds the scene (nothing runs until goLive) with `levelCount` level objects.
    void build(int levelCount = 11) {
        SceneObject* gmObject = make("GameManager");
        level = gmObject->addComponent<Vok52MyGameManager>();
        flow = gmObject->addComponent<Vok52GAME_MANAGER>();
        timer = gmObject->addComponent<TIMER>();
        patients = gmObject->addComponent<Patients_Handler>();

        SceneObject* robots = make("Robots");
        for (int i = 0; i < 4; ++i)
            level->robots_player.push_back(make("Robot" + std::to_string(i), robots, false));
        vehicle = make("CAR", nullptr, false);
        for (int i = 0; i < 3; ++i)
            level->Ambulance_Car.push_back(make("Ambulance" + std::to_string(i), vehicle, false));

        rig = make("CameraRig");
        orbit = rig->addComponent<OrbitCamera>();
        follow = rig->addComponent<FollowCamera>();
        onFootHud = make("OnFootHud");
        extra = make("Extra");
        // Slot 0 is left null on purpose: level start is expected to put the chosen robot there.
        // Slots 1 to 3 hold the rig, the on-foot HUD and the extra object.
        level->robot = {nullptr, rig, onFootHud, extra};
        level->dVC = {vehicle, make("DriveHud1", nullptr, false), make("DriveHud2", nullptr, false)};

        SceneObject* levelsRoot = make("Levels");
        for (int i = 0; i < levelCount; ++i) {
            SceneObject* l = make("Level" + std::to_string(i), levelsRoot, false);
            // These five come before the named markers because tests address them by index,
            // child(0) to child(4). A new child belongs after them, or those indices shift.
            for (int k = 0; k < 5; ++k) make("Child" + std::to_string(k), l, false);
            l->child(0)->setLocalPosition(child0(i));
            l->child(1)->setLocalPosition(child1(i));
            // A yaw of 180 here against 90 on the robot's marker lets a test tell which object
            // gave its rotation.
            l->child(1)->setLocalEulerAngles({0, 180, 0});
            SceneObject* rp = make("Robot Position", l);
            rp->setLocalPosition(robotStart(i));
            rp->setLocalEulerAngles({0, 90, 0});
            make("Car Position", l)->setLocalPosition(carStart(i));
            level->levels.push_back(l);
        }
        pickUp = make("PickUpCar");
        level->PickUpCarCollider = pickUp;
        level->fadePnnel = make("Fade", nullptr, false);
        SceneObject* mapObject = make("MiniMapCamera");
        map = mapObject->addComponent<MiniMap>();
        level->miniMap = mapObject;
        SceneObject* anim = make("AmbulanceAnim");
        ambulance = anim->addComponent<Animator>();
        for (const char* state : {"idle", "am1", "am"}) {
            AnimatorState st;
            st.name = state;
            ambulance->controller.states.push_back(st);
        }
        level->ambulance_anim = ambulance;

        patients->stretcher = make("Stretcher", nullptr, false);
        SceneObject* props = make("Patients");
        for (int i = 0; i < 10; ++i)
            patients->animalPickByRobot.push_back(make("Patient" + std::to_string(i), props, false));

        flow->pausePanal = make("PausePanel", nullptr, false);
        flow->GameWin = make("WinPanel", nullptr, false);
        flow->GameFail = make("FailPanel", nullptr, false);
        flow->ExitPanal = make("ExitPanel", nullptr, false);
        timer->FAILPANANL = make("TimeUpPanel", nullptr, false);
        clock = make("Clock")->addComponent<Text>();
        timer->timetext = clock;
        // The clock list is as long as the level list, so one stored level number indexes both.
        // Each level gets 120 seconds.
        timer->play_time.assign(size_t(levelCount), 120);
    }

    /// Makes the built scene live and runs its first frame.
    void goLive() {
        scene().goLive(roots);
        frames(1);
    }

    void play(int clevels = 0) {
        // Stored before the scene goes live, because level start picks the level from this value.
        // Mission flags go the other way: set them after play, since creating the flow manager
        // clears them.
        settings().setInt("Clevels", clevels);
        build();
        goLive();
    }

    SettingsStore& settings() { return engine->settings(); }
    size_t countLines(LogLevel level) const {
        size_t n = 0;
        // The comparison binds tighter than +=, so a match adds 1. The parameter hides the member
        // pointer also called level.
        for (const ConsoleLine& l : console().lines()) n += l.level == level;
        return n;
    }
    bool consoleHas(const std::string& part) const {
        for (const ConsoleLine& l : console().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    int activeCount(const std::vector<SceneObject*>& list) const {
        int n = 0;
        // Null entries count as 0. The object's own flag is read, so a robot under a hidden parent
        // would still count.
        for (SceneObject* o : list) n += o && o->activeSelf();
        return n;
    }

    std::vector<SceneObject*> roots;
    Vok52MyGameManager* level = nullptr;
    Vok52GAME_MANAGER* flow = nullptr;
    TIMER* timer = nullptr;
    Patients_Handler* patients = nullptr;
    SceneObject* vehicle = nullptr;
    SceneObject* rig = nullptr;
    SceneObject* onFootHud = nullptr;
    SceneObject* extra = nullptr;
    SceneObject* pickUp = nullptr;
    OrbitCamera* orbit = nullptr;
    FollowCamera* follow = nullptr;
    MiniMap* map = nullptr;
    Animator* ambulance = nullptr;
    Text* clock = nullptr;
};

inline void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

}  // namespace nr::test
