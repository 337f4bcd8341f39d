#include "mission/Vok52GAME_MANAGER.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "core/ServiceHooks.h"
#include "core/VehicleFlight.h"
#include "mission/TIMER.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <array>

namespace nr {

namespace {

enum class Step : uint8_t {
    End,
    ClockOn,
    ClockOff,
    Log,
    Pause,
    Play,
    ShowPause,
    HidePause,
    HideFail,
    ShowWin,
    HideWin,
    ShowExit,
    HideExit,
    HideOnFoot,
    Quit,
};

struct ButtonRule {
    std::string_view name;
    std::string_view event;     // what "Log" sends
    std::array<Step, 4> steps;  // in order; the rest is End
};

// Each button's effects, in the order they happen; any other name does nothing.
constexpr ButtonRule kButtons[] = {
    {"PAUSE", "GamePlay_Pause", {Step::ClockOff, Step::Log, Step::Pause, Step::ShowPause}},
    {"RESUME", {}, {Step::ClockOn, Step::Play, Step::HidePause}},
    {"HOME", "GamePlay_Home", {Step::Log}},
    // The pause panel's restart: the loading screen bound to the same button plays the level again.
    {"RESTART", "GamePlay_Restart", {Step::ClockOn, Step::Log, Step::Play, Step::HidePause}},
    {"RESTARTFAIL", "GamePlayFail_Restart", {Step::Play, Step::Log, Step::HideFail}},
    {"RESTARTWIN", "GamePlaySuccess_Restart", {Step::ClockOn, Step::Log, Step::Play}},
    {"NEXT", "GamePlay_Next", {Step::ClockOn, Step::Log, Step::Play}},
    {"EXIT", {}, {Step::ShowExit, Step::HideWin}},
    {"NO", {}, {Step::ShowWin, Step::HideExit, Step::HideOnFoot}},
    {"YES", {}, {Step::Quit}},
};

}  // namespace

void Vok52GAME_MANAGER::awake() {
    instance = this;
    isGameFail = false;
    isGameOver = false;
    invokeRepeating("collectUnused", kFirstCollect, kCollectPeriod);
}

void Vok52GAME_MANAGER::onDestroy() {
    if (instance == this) instance = nullptr;
}

void Vok52GAME_MANAGER::start() {
    currentLevel = keys::read(keys::Clevels);
}

void Vok52GAME_MANAGER::update() {
    if (!isGameFail) return;
    isGameFail = false;
    failed = true;
    stopDriving();
    hideOnFootHud();
    setActiveRef(GameFail, true, *this, "GameFail");
}

void Vok52GAME_MANAGER::TimeUp() {
    timedOut_ = true;
    stopDriving();
}

void Vok52GAME_MANAGER::stopDriving() {
    if (VehicleFlight* flight = VehicleFlight::published()) flight->cutControls();
    Vok52MyGameManager* m = Vok52MyGameManager::ins;
    SceneObject* vehicle = m && !m->dVC.empty() ? m->dVC[0] : nullptr;
    if (!alive(vehicle)) return;
    if (VehicleController* v = vehicle->getComponent<VehicleController>()) v->SetDriverControl(false);
}

void Vok52GAME_MANAGER::hideOnFootHud() {
    Vok52MyGameManager* m = Vok52MyGameManager::ins;
    if (!m) {
        logError("{}: Vok52MyGameManager.ins is not set; robot[2] stays", describe(*this));
        return;
    }
    setActiveAt(m->robot, 2, false, *m, "robot");
}

void Vok52GAME_MANAGER::GameComplete() {
    if (!isGameOver) return;
    // A mission lost to the clock or the water stays lost: nothing may unlock through its panel.
    if (timedOut_ || failed) return;
    TIMER::ispause = false;
    int won = keys::read(keys::Clevels);
    int unlocked = keys::read(keys::levels);
    if (int next = keys::unlockedAfterWin(won, unlocked); next != unlocked) keys::write(keys::levels, next);
    // Kept for the level screen's marks: the last level unlocks nothing, so only this says it was won.
    if (won >= 0 && won < 10) {
        int bits = keys::read(keys::levelsWon);
        if (!(bits >> won & 1)) keys::write(keys::levelsWon, bits | 1 << won);
    }
    isGameOver = false;
    stopDriving();
    hideOnFootHud();
    setActiveRef(GameWin, true, *this, "GameWin");
}

void Vok52GAME_MANAGER::OnButtunClick(std::string name) {
    auto rule = std::find_if(std::begin(kButtons), std::end(kButtons),
                             [&](const ButtonRule& r) { return r.name == name; });
    if (rule == std::end(kButtons)) return;
    Time& time = Engine::current().time();
    for (Step s : rule->steps) {
        switch (s) {
            case Step::End:
                return;
            case Step::ClockOn:
                TIMER::ispause = true;
                break;
            case Step::ClockOff:
                TIMER::ispause = false;
                break;
            case Step::Log:
                logLevelStarted(rule->event, currentLevel);
                break;
            case Step::Pause:
                time.setTimeScale(0);
                break;
            case Step::Play:
                time.setTimeScale(1);
                break;
            case Step::ShowPause:
                setActiveRef(pausePanal, true, *this, "pausePanal");
                break;
            case Step::HidePause:
                setActiveRef(pausePanal, false, *this, "pausePanal");
                break;
            case Step::HideFail:
                setActiveRef(GameFail, false, *this, "GameFail");
                break;
            case Step::ShowWin:
                setActiveRef(GameWin, true, *this, "GameWin");
                break;
            case Step::HideWin:
                setActiveRef(GameWin, false, *this, "GameWin");
                break;
            case Step::ShowExit:
                setActiveRef(ExitPanal, true, *this, "ExitPanal");
                break;
            case Step::HideExit:
                setActiveRef(ExitPanal, false, *this, "ExitPanal");
                break;
            case Step::HideOnFoot:
                hideOnFootHud();
                break;
            case Step::Quit:
                Engine::current().application().quit();
                break;
        }
    }
}

void Vok52GAME_MANAGER::CheckForPanels() {
    if (failed) {
        setActiveRef(GameFail, true, *this, "GameFail");
        logLevelStarted("GamePlay_Fail", currentLevel);
    } else {
        setActiveRef(GameWin, true, *this, "GameWin");
        logLevelStarted("GamePlay_Success", currentLevel);
    }
}

void Vok52GAME_MANAGER::CarResetButton(Button* button) {
    resetBtn = button;
    Vok52MyGameManager* m = Vok52MyGameManager::ins;
    if (!m)
        logError("{}: Vok52MyGameManager.ins is not set; no vehicle to lift", describe(*this));
    else if (SceneObject* vehicle = elementAt(m->dVC, 0, *m, "dVC")) {
        Vec3 p = vehicle->localPosition();
        vehicle->setLocalPosition({p.x, p.y + kResetLift, p.z - kResetBack});
        // A zone that held the vehicle still made it kinematic; lifted out of the zone it would hang
        // there for the rest of the mission, so it goes back under physics to fall onto the road.
        if (Rigidbody* body = vehicle->getComponent<Rigidbody>()) body->isKinematic = false;
    }
    if (!required(button, *this, "CarResetButton's button")) return;
    button->interactable = false;
    invoke("ButtonOn", kResetLockSeconds);
}

void Vok52GAME_MANAGER::ButtonOn() {
    if (Button* b = required(resetBtn, *this, "resetBtn")) b->interactable = true;
}

void Vok52GAME_MANAGER::collectUnused() {
    // The engine has no call yet that releases meshes, textures or sounds nothing uses; until it has,
    // say what such a call would find, so the schedule can be checked.
    const Scene& scene = *object()->scene();
    size_t held = std::count_if(scene.allObjects().begin(), scene.allObjects().end(),
                                [](const auto& o) { return o->destroyed(); });
    logDebug(
        "{}: collectUnused: {} destroyed objects wait to be freed at the end of the next frame; no engine "
        "call releases unused meshes, textures or sounds, so nothing was freed",
        describe(*this), held);
}

}  // namespace nr

using nr::Vok52GAME_MANAGER;

NR_REGISTER(Vok52GAME_MANAGER, c) {
    c.shared("instance", &Vok52GAME_MANAGER::instance);
    c.field("currentLevel", &Vok52GAME_MANAGER::currentLevel);
    c.field("pausePanal", &Vok52GAME_MANAGER::pausePanal);
    c.field("GameWin", &Vok52GAME_MANAGER::GameWin);
    c.field("GameFail", &Vok52GAME_MANAGER::GameFail);
    c.field("ExitPanal", &Vok52GAME_MANAGER::ExitPanal);
    c.shared("isGameOver", &Vok52GAME_MANAGER::isGameOver);
    c.shared("isGameFail", &Vok52GAME_MANAGER::isGameFail);
    c.field("failed", &Vok52GAME_MANAGER::failed);
    c.field("resetBtn", &Vok52GAME_MANAGER::resetBtn);
    c.op("OnButtunClick", &Vok52GAME_MANAGER::OnButtunClick);
    c.op("GameComplete", &Vok52GAME_MANAGER::GameComplete);
    c.op("TimeUp", &Vok52GAME_MANAGER::TimeUp);
    c.op("CheckForPanels", &Vok52GAME_MANAGER::CheckForPanels);
    c.op("CarResetButton", &Vok52GAME_MANAGER::CarResetButton);
    c.op("ButtonOn", &Vok52GAME_MANAGER::ButtonOn);
    c.op("collectUnused", &Vok52GAME_MANAGER::collectUnused);
    c.order(-30);
}
