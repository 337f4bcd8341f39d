/*
 * Plays the game through its own screen and input: it reads labels, titles and the clock, then
 * heads for the current objective. Each update refreshes the cached lists if the scene changed,
 * builds a Screen, looks for a result, deals with GO! and SKIP, finds the body the mini-map
 * follows and passes control to walk, drive or fly. These take their commands from walker_,
 * driver_ and pilot_ and write them as axis values under source_, which awake obtains first. letGo
 * drops the held button and the axes when the scene or body changes, at the end, and when there is
 * no objective.
 */
#include "demo/Autopilot.h"

#include "platform/Engine.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/MiniMap.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/look/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <cctype>
#include <cmath>

namespace nr {

namespace {

// What the screen says, in the game's own words.
constexpr const char* kWinTitle = "RESCUE COMPLETE!";
constexpr const char* kLoseTitles[] = {"TIME'S UP!", "MISSION FAILED"};
constexpr const char* kGo = "GO!";
constexpr const char* kSkip = "SKIP >>";
constexpr const char* kFly = "FLY";
constexpr const char* kMove = "MOVE";

// Objective steps: on foot up to the boarding, then the places a vehicle goes.
constexpr int kLastOnFootStep = 2;
// A goal this far over the street is on a roof: only the flying ambulance gets there.
constexpr float kRoofHeight = 4;

const char* kAxes[] = {"Horizontal", "Vertical"};

// "1:05" as seconds; -1 when the text is no clock.
int clockSeconds(const std::string& s) {
    size_t colon = s.find(':');
    // Needs at least one character before the colon and exactly two after it: "1:05" has size 4
    // and its colon at 1, which leaves 3. It then comes out as 1 * 60 + 0 * 10 + 5 = 65.
    if (colon == std::string::npos || colon == 0 || s.size() - colon != 3) return -1;
    int minutes = 0;
    for (size_t i = 0; i < colon; ++i) {
        // The cast matters because isdigit is undefined for negative char values, which bytes
        // outside ASCII can be.
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        minutes = minutes * 10 + (s[i] - '0');
    }
    if (!std::isdigit(static_cast<unsigned char>(s[colon + 1])) ||
        !std::isdigit(static_cast<unsigned char>(s[colon + 2])))
        return -1;
    return minutes * 60 + (s[colon + 1] - '0') * 10 + (s[colon + 2] - '0');
}

std::string formatClock(int seconds) {
    return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
}

}  // namespace

// What the player sees this frame: the buttons that can be pressed with their labels, the titles, the
// clock.
struct Autopilot::Screen {
    std::vector<std::pair<std::string, Button*>> buttons;
    // Points at the Text components' own strings, so a Screen must not outlive the update that
    // built it.
    std::vector<const std::string*> texts;
    int clock = -1;

    Button* button(std::string_view label) const {
        for (auto& [l, b] : buttons)
            if (l == label) return b;
        return nullptr;
    }
    bool shows(std::string_view text) const {
        for (const std::string* t : texts)
            if (*t == text) return true;
        return false;
    }
};

void Autopilot::awake() {
    source_ = engine().input().addSource("autopilot");
}

void Autopilot::onDestroy() {
    // letGo must run while the source still exists, since it clears the axes held under it. The -1
    // afterwards makes later calls skip the input.
    letGo();
    if (source_ >= 0) engine().input().removeSource(source_);
    source_ = -1;
}

// Collects the scene's components once, so that update need not search for them every frame; what
// is inactive or not pressable is filtered out there. Anything created later stays unknown until
// the next scene. Clearing won and lost is what sets update going again after a result.
void Autopilot::newScene() {
    letGo();
    Scene& scene = engine().scene();
    sceneSerial_ = scene.serial();
    auto keep = [](auto& into, const auto& found) { into.assign(found.begin(), found.end()); };
    keep(texts_, scene.findObjectsOfType<Text>(true));
    keep(buttons_, scene.findObjectsOfType<Button>(true));
    keep(maps_, scene.findObjectsOfType<MiniMap>(true));
    views_.clear();
    for (const auto& o : scene.allObjects())
        if (o->compareTag("MainCamera") && o->getComponent<Camera>()) views_.push_back(o.get());
    roads_ = scene.findObjectOfType<RoadGridGenerator>(true);
    // grid_ is refreshed only when a generator exists, so users must check roads_ before they read
    // it.
    if (roads_) grid_ = roads_->grid();
    walker_.reset();
    driver_.reset();
    pilot_.reset();
    lastBody_ = nullptr;
    playing_ = false;
    lineShownFor_ = 0;
    won = lost = false;
    // -1 stands for no clock seen yet; finish leaves the times out of its line in that case.
    allowance = timeLeft = -1;
    playTime = 0;
    lastTrace_ = -1;
    state = "waiting";
}

void Autopilot::letGo() {
    if (held_) held_->releaseUp();
    held_ = nullptr;
    if (source_ >= 0) engine().input().clearSource(source_);
}

// Accepts null and reports whether a click happened, so callers can pass a label lookup straight
// in and carry on with something else when it fails.
bool Autopilot::press(Button* b) {
    if (!b || !b->pressable()) return false;
    b->click();
    return true;
}

// Acts on changes only, so it can be called every frame: the press goes down once, stays down
// while the same button is asked for, and comes up when down turns false or another button takes
// over. A button that is not pressable is not kept, so the next call tries it again.
void Autopilot::hold(Button* b, bool down) {
    if (down && b && b != held_) {
        if (held_) held_->releaseUp();
        held_ = b->pressable() ? b : nullptr;
        if (held_) held_->pressDown();
    } else if (!down && held_) {
        held_->releaseUp();
        held_ = nullptr;
    }
}

void Autopilot::finish(bool win, const Screen& screen) {
    letGo();
    won = win;
    lost = !win;
    state = win ? "won" : "lost";
    timeLeft = screen.clock;
    playTime = playing_ ? float(gameTime().time() - playStart_) : 0;
    // A positive allowance also guards the division. The percentage is cut to a whole number: 45
    // left of 120 gives 37.
    if (allowance > 0 && timeLeft >= 0)
        logInfo("autopilot: {} with {} of {} left ({}%) after {:.1f} s of play", win ? "won" : "lost",
                formatClock(timeLeft), formatClock(allowance), timeLeft * 100 / allowance, playTime);
    else
        logInfo("autopilot: {}", win ? "won" : "lost");
}

void Autopilot::update() {
    Scene& scene = engine().scene();
    // Comes before any use of the cached lists, because their pointers belong to the scene they
    // were collected in.
    if (scene.serial() != sceneSerial_) newScene();
    if (won || lost) return;
    const float dt = gameTime().deltaTime();

    Screen screen;
    for (Button* b : buttons_) {
        if (!b || b->destroyed() || !b->pressable()) continue;
        // The button's own Text is preferred; a child's is looked up when there is none or it is
        // not running. Buttons without a running label are left out, since they are found by label
        // alone.
        const Text* label = b->object()->getComponent<Text>();
        if (!label || !label->running()) label = b->object()->getComponentInChildren<Text>();
        if (label && label->running()) screen.buttons.emplace_back(label->text, b);
    }
    for (Text* t : texts_) {
        if (!t || t->destroyed() || !t->running()) continue;
        screen.texts.push_back(&t->text);
        // The first text that reads as a clock wins; later ones are not parsed.
        if (screen.clock < 0) screen.clock = clockSeconds(t->text);
    }

    if (screen.shows(kWinTitle)) return finish(true, screen);
    for (const char* title : kLoseTitles)
        if (screen.shows(title)) return finish(false, screen);

    // The cutscene and the line that follows it.
    if (Button* go = screen.button(kGo)) {
        state = "reading";
        // Adds up only while GO! can be pressed. With readingTime at 2 s and frames of 0.5 s, the
        // fourth frame presses it.
        lineShownFor_ += dt;
        if (lineShownFor_ >= readingTime) press(go);
        return;
    }
    lineShownFor_ = 0;
    if (skipCutscenes && press(screen.button(kSkip))) return;

    // The player: whoever the mini-map follows (it is at the map's centre).
    SceneObject* body = nullptr;
    // There is no break, so the last running map with a live, active target decides.
    for (MiniMap* m : maps_)
        if (m && !m->destroyed() && m->running() && m->target && !m->target->destroyed() &&
            m->target->activeInHierarchy())
            body = m->target;
    if (!body) {
        letGo();
        state = "waiting";
        return;
    }
    // Play starts on the first frame with both a body and a clock. That reading becomes the
    // allowance and stays fixed while the clock runs on.
    if (!playing_ && screen.clock >= 0) {
        playing_ = true;
        playStart_ = gameTime().time();
        allowance = screen.clock;
    }
    // A new body, such as a vehicle after boarding, must not inherit held input or the steering
    // state built up for the previous one.
    if (body != lastBody_) {
        letGo();
        walker_.reset();
        driver_.reset();
        pilot_.reset();
        lastBody_ = body;
    }

    const Vec3 at = body->position();
    // At most one line a second; the -1 set in newScene lets the first one out at once.
    if (trace && gameTime().time() - lastTrace_ >= 1) {
        lastTrace_ = gameTime().time();
        MiniMapMarker* g = MiniMapMarker::currentObjective(scene, at);
        const Vec3 to = g ? g->object()->position() : Vec3{};
        logInfo(
            "autopilot: {} at {:.0f} {:.0f} {:.0f} ({}), clock {}, heading for {} at {:.0f} {:.0f} {:.0f}",
            state, at.x, at.y, at.z, body->name(), screen.clock, g ? g->object()->name() : "nothing", to.x,
            to.y, to.z);
    }
    // A CharacterController means the player is on foot and is given objective steps 0 to 2. Any
    // other body gets steps from 3 up, and a FlightSystem on it chooses fly over drive.
    if (body->getComponent<CharacterController>()) {
        MiniMapMarker* goal = MiniMapMarker::currentObjective(scene, at, 0, kLastOnFootStep);
        if (!goal) {
            letGo();
            state = "waiting";
            return;
        }
        state = "walking";
        walk(*body, goal->object()->position(), dt);
    } else if (MiniMapMarker* goal = MiniMapMarker::currentObjective(scene, at, kLastOnFootStep + 1)) {
        if (body->getComponent<FlightSystem>())
            fly(*body, goal->object()->position(), dt, screen);
        else
            drive(*body, goal->object()->position(), dt, screen);
    } else {
        letGo();
        state = "waiting";
    }
}

void Autopilot::walk(SceneObject& body, Vec3 goal, float dt) {
    Scene& scene = engine().scene();
    // Walking works without a road grid: the walker then gets null for both the grid and its
    // object.
    Walker::Controls c =
        walker_.step(body, goal, roads_ ? &grid_ : nullptr, roads_ ? roads_->object() : nullptr, dt);
    // The stick is read against the view, the main camera's (the mini-map is a camera too): up walks
    // away from the camera; a view straight down has the screen's up ahead.
    const SceneObject* view = nullptr;
    for (SceneObject* o : views_)
        if (o && !o->destroyed() && o->activeInHierarchy() && o->getComponent<Camera>()) view = o;
    if (!view)
        if (Camera* cam = Camera::drawing(scene)) view = cam->object();
    Vec3 forward = view ? view->forward() : Vec3::forward();
    forward.y = 0;
    // The limit is on the squared length, so it means a horizontal part below 0.2. A view tilted
    // 80 degrees down has about 0.17 and uses the camera's up; at 70 degrees it has about 0.34 and
    // keeps its forward.
    if (view && forward.sqrLength() < 0.04f) forward = {view->up().x, 0, view->up().z};
    // Keeps a vector of almost no length away from normalized().
    if (forward.sqrLength() < 1e-6f) forward = Vec3::forward();
    forward = forward.normalized();
    Vec3 right = cross(Vec3::up(), forward);
    Input& in = engine().input();
    // Projects the walker's world direction onto the view's axes. With the camera facing +x, a
    // direction of +x gives h = 0 and v = 1, the stick straight up.
    float h = dot(c.direction, right), v = dot(c.direction, forward);
    float m = std::sqrt(h * h + v * v);
    // Running stretches the stick to full length and keeps its direction: 0.3 and 0.4 have length
    // 0.5 and become 0.6 and 0.8. The lower limit avoids dividing by zero.
    if (m > 1e-4f && c.run) h /= m, v /= m;
    in.setAxisSource(source_, "Horizontal", h);
    in.setAxisSource(source_, "Vertical", v);
}

void Autopilot::drive(SceneObject& vehicle, Vec3 goal, float dt, const Screen& screen) {
    // A goal on a roof is for the flying ambulance.
    if (goal.y > kRoofHeight && press(screen.button(kFly))) {
        // Reached only when FLY was really clicked. While the button is missing or not pressable,
        // press returns false and the car drives on towards the goal.
        letGo();
        return;
    }
    Input& in = engine().input();
    // Unlike walk, driving cannot do without the roads: the driver's step below takes the grid and
    // its object by reference.
    if (!roads_) {
        letGo();
        state = "waiting";
        return;
    }
    state = "driving";
    RoadDriver::Controls c = driver_.step(vehicle, goal, grid_, *roads_->object(), dt);
    in.setAxisSource(source_, kAxes[0], c.steer);
    in.setAxisSource(source_, kAxes[1], c.throttle);
}

void Autopilot::fly(SceneObject& craft, Vec3 goal, float dt, const Screen& screen) {
    state = "flying";
    Pilot::Controls c = pilot_.step(craft, goal, dt);
    Input& in = engine().input();
    in.setAxisSource(source_, kAxes[0], c.turn);
    in.setAxisSource(source_, kAxes[1], c.pitch);
    Button* move = screen.button(kMove);
    if (!move && held_) move = held_;  // a held button's label is still there
    // The pilot's wish is passed on every frame; hold turns it into one press and one release.
    hold(move, c.move);
}

}  // namespace nr

using nr::Autopilot;

// The first three fields are settings this code only reads. The others are results it writes
// itself and resets in newScene.
NR_REGISTER(Autopilot, c) {
    c.field("skipCutscenes", &Autopilot::skipCutscenes);
    c.field("readingTime", &Autopilot::readingTime);
    c.field("trace", &Autopilot::trace);
    c.field("state", &Autopilot::state);
    c.field("won", &Autopilot::won);
    c.field("lost", &Autopilot::lost);
    c.field("allowance", &Autopilot::allowance);
    c.field("timeLeft", &Autopilot::timeLeft);
    c.field("playTime", &Autopilot::playTime);
}
