/*
 * A test behaviour that records the input and time of each update, draws a small GUI on request
 * and passes its operations on to the engine's services. The registration at the end gives its
 * fields and operations the names by which they are looked up, so a member must be listed there to
 * be reached by name.
 */
#include "platform/scenario/ScenarioProbe.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Console.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Text.h"

namespace nr {

// `steer` and `fire` are overwritten on each call, so they show the last update only. The counters
// and sums keep what earlier updates saw, even a key press that lasted one frame.
void ScenarioProbe::update() {
    Input& in = engine().input();
    ++frames;
    elapsed += gameTime().deltaTime();
    steer = in.getAxis("Horizontal");
    dragged += in.getAxis("Mouse X");
    fire = in.getButton("Fire2");
    if (in.getKeyDown("Escape")) ++escapes;
}

void ScenarioProbe::onGUI() {
    if (!showGui) return;
    Gui& gui = engine().gui();
    // The label is built before the button is handled, so a press shows its new count on the next
    // call.
    gui.label({10, 10, 200, 30}, "Count " + std::to_string(count));
    if (gui.button({10, 50, 200, 40}, "Bump")) Bump();
}

void ScenarioProbe::Say(std::string text) {
    logInfo("probe: {}", text);
    if (display) display->text = text;
    // The move must come last, since the lines above still read `text`.
    label = std::move(text);
}

void ScenarioProbe::Send(std::string event) {
    engine().analytics().send(event);
}

void ScenarioProbe::KeepAlive() {
    engine().keepAcrossLoads(object());
}

void ScenarioProbe::Pause() {
    gameTime().setTimeScale(0);
}

void ScenarioProbe::Load(std::string scene) {
    engine().scenes().loadScene(scene);
}

// A coroutine: it suspends at the wait, and the count rises only once it is resumed.
Routine ScenarioProbe::Later() {
    co_await wait(1.0f);
    ++count;
}

// The strings, not the C++ names, are what a lookup matches. Renaming a member leaves existing
// scenarios working as long as its string stays.
NR_REGISTER(ScenarioProbe, c) {
    c.field("count", &ScenarioProbe::count);
    c.field("speed", &ScenarioProbe::speed);
    c.field("flag", &ScenarioProbe::flag);
    c.field("label", &ScenarioProbe::label);
    c.field("numbers", &ScenarioProbe::numbers);
    c.field("targets", &ScenarioProbe::targets);
    c.field("target", &ScenarioProbe::target);
    c.field("display", &ScenarioProbe::display);
    c.field("showGui", &ScenarioProbe::showGui);
    c.field("elapsed", &ScenarioProbe::elapsed);
    c.field("steer", &ScenarioProbe::steer);
    c.field("dragged", &ScenarioProbe::dragged);
    c.field("fire", &ScenarioProbe::fire);
    c.field("escapes", &ScenarioProbe::escapes);
    c.field("frames", &ScenarioProbe::frames);
    c.shared("sharedCount", &ScenarioProbe::sharedCount);
    c.shared("sharedFlag", &ScenarioProbe::sharedFlag);
    c.op("Bump", &ScenarioProbe::Bump);
    c.op("Add", &ScenarioProbe::Add);
    c.op("Scale", &ScenarioProbe::Scale);
    c.op("SetFlag", &ScenarioProbe::SetFlag);
    c.op("Say", &ScenarioProbe::Say);
    c.op("Point", &ScenarioProbe::Point);
    c.op("Show", &ScenarioProbe::Show);
    c.op("Send", &ScenarioProbe::Send);
    c.op("KeepAlive", &ScenarioProbe::KeepAlive);
    c.op("Pause", &ScenarioProbe::Pause);
    c.op("Load", &ScenarioProbe::Load);
    c.op("Later", &ScenarioProbe::Later);
}

}  // namespace nr
