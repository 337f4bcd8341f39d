/*
 * Plays keyframed clips and a state machine on scene objects built from JSON text, then checks
 * transforms, active flags, state names and console lines. robot() and controller() assemble that
 * text, load() makes it the active scene, and obj() and on() fetch from it. Time moves in two
 * ways: advance() steps one component by an exact amount, while frames() and runFor() run the
 * whole engine and land less exactly. A successful load replaces the scene, so pointers must be
 * fetched again after it.
 */
#include "EngineFixture.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace nr::test {
namespace {

// Receives clip events: counts "Step" calls and records "Say" texts.
struct AnimReceiver : Behaviour {
    int steps = 0;
    std::vector<std::string> said;
    void Step() { ++steps; }
    void Say(std::string s) { said.push_back(std::move(s)); }
};

}  // namespace
}  // namespace nr::test

using nr::test::AnimReceiver;
// Clip events name an operation by these strings in their "op" key, and robot() names the type
// itself in its scene text.
NR_REGISTER(AnimReceiver, c) {
    c.op("Step", &AnimReceiver::Step);
    c.op("Say", &AnimReceiver::Say);
}

namespace nr::test {
namespace {

using ::testing::HasSubstr;

constexpr float kEps = 1e-3f;

class AnimTest : public EngineTest {
  protected:
    /// Loads scene text and makes it the active scene; the error message when it is refused.
    std::string load(const std::string& text) {
        // A refused file returns before replaceActiveScene, so the scene that was active stays
        // active. An empty string means success, which is why tests compare the result with "".
        SceneLoad l = SceneFile::loadString(*engine, text, "anim.json");
        if (!l) return l.error;
        engine->replaceActiveScene(std::move(l.scene));
        return {};
    }
    SceneObject* obj(std::string_view path) {
        // Splits at the first slash: "R/Door/Panel" finds "R" in the scene and hands "Door/Panel"
        // to findChild. Without a slash, substr(0, npos) is the whole path and the root itself is
        // returned; a missing root gives null.
        size_t slash = path.find('/');
        SceneObject* root = scene().find(path.substr(0, slash), true);
        return slash == std::string_view::npos || !root ? root : root->findChild(path.substr(slash + 1));
    }
    template <class T>
    T* on(std::string_view path) {
        SceneObject* o = obj(path);
        return o ? o->getComponent<T>() : nullptr;
    }
};

// A robot "R" with children LegL, Hat and Door/Panel, carrying one component of `type` with `fields`.
std::string robot(const std::string& type, const std::string& fields) {
    // The fields argument is pasted in as it is, so it must be a complete JSON object. Hat starts
    // inactive, so a test can see both a track switching it on and its return to rest.
    return R"({"objects": [{"name": "R", "components": [{"type": "AnimReceiver"}, {"type": ")" + type +
           R"(", "fields": )" + fields + R"(}], "children": [
        {"name": "LegL"}, {"name": "Hat", "active": false},
        {"name": "Door", "children": [{"name": "Panel", "position": [0, 0, 5]}]}]}]})";
}

// Clips for the controller tests: "idle" does nothing, "fire" lasts 1 s, "walk" loops LegL.
const std::string kClips = R"(
    {"name": "fire", "length": 1, "tracks": [{"path": "Hat", "property": "active", "keys": [[0, true]]}]},
    {"name": "walk", "length": 1, "loop": true,
     "tracks": [{"path": "LegL", "property": "rotation", "keys": [[0, [30, 0, 0]], [0.5, [-30, 0, 0]], [1, [30, 0, 0]]]}]})";

// Builds the Animator's fields. The extra text lands after the brace that closes the controller
// object, so it must begin with a comma. No defaultState is given, and the tests expect to start
// in Idle, the first state listed.
std::string controller(const std::string& transitions, const std::string& extra = "") {
    return R"({"controller": {"clips": [)" + kClips + R"(],
        "parameters": [{"name": "fireplay", "type": "trigger"}, {"name": "state", "type": "int"},
                       {"name": "Fall", "type": "bool"}, {"name": "speed", "type": "float"}],
        "states": [{"name": "Idle"}, {"name": "Fire", "clip": "fire"}, {"name": "Walk", "clip": "walk"},
                   {"name": "Down"}],
        "transitions": [)" +
           transitions + "]}" + extra + "}";
}

// --- clips ---------------------------------------------------------------------------------------

TEST_F(AnimTest, ClipSamplingMovesRotatesScalesAndActivatesChildren) {
    // The clip lasts 2 s, but its position and rotation keys stop at 1 s, so those values hold for
    // the second half. The empty path in the scale track addresses the component's own object.
    ASSERT_EQ(load(robot("Animation", R"({"clips": [{"name": "go", "length": 2, "tracks": [
        {"path": "Door/Panel", "property": "position", "keys": [[0, [0, 0, 5]], [1, [10, 0, 5]]]},
        {"path": "LegL", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"path": "", "property": "scale", "keys": [[0, 1], [2, 3]]},
        {"path": "Hat", "property": "active", "keys": [[0, false], [0.5, true], [1.5, false]]}]}]})")),
              "");
    auto* anim = on<Animation>("R");
    ASSERT_TRUE(anim->isPlaying("go"));  // plays automatically when the object becomes active
    anim->advance(0.25f);
    EXPECT_NEAR(obj("R/Door/Panel")->localPosition().x, 2.5f, kEps);
    EXPECT_FALSE(obj("R/Hat")->activeSelf());
    anim->advance(0.5f);  // t = 0.75
    EXPECT_NEAR(obj("R/Door/Panel")->localPosition().x, 7.5f, kEps);
    // Rotation is 0.75 of 90 degrees, 67.5. Scale runs from 1 to 3 over 2 s, so at 0.75 s it is 1
    // + 2 * 0.375 = 1.75.
    EXPECT_NEAR(obj("R/LegL")->localEulerAngles().y, 67.5f, 0.01f);
    EXPECT_NEAR(obj("R")->localScale().x, 1.75f, kEps);
    EXPECT_TRUE(obj("R/Hat")->activeSelf());  // stepped, not blended
    anim->advance(1.0f);                      // t = 1.75: positions hold their last key
    EXPECT_NEAR(obj("R/Door/Panel")->localPosition().x, 10, kEps);
    EXPECT_FALSE(obj("R/Hat")->activeSelf());
}

TEST_F(AnimTest, MissingTrackObjectLogsOnceAndTheOtherTracksStillPlay) {
    size_t from = console().lines().size();
    ASSERT_EQ(load(robot("Animation", R"({"clips": [{"name": "go", "length": 1, "loop": true, "tracks": [
        {"path": "Nope", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 1, 1]]]},
        {"path": "LegL", "property": "position", "keys": [[0, [0, 0, 0]], [1, [4, 0, 0]]]}]}]})")),
              "");
    // Halfway through the loop LegL should be near 4 * 0.5 = 2. These frames also sample the track
    // without an object again and again, which would repeat the message if the first report were
    // not remembered.
    runFor(0.5);
    EXPECT_NEAR(obj("R/LegL")->localPosition().x, 2, 0.1f);
    int errors = 0;
    for (size_t i = from; i < console().lines().size(); ++i)
        if (console().lines()[i].text.find("no child 'Nope'") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(AnimTest, EventsFireOncePerPassAlsoWhenAFrameSkipsPastThem) {
    ASSERT_EQ(
        load(robot("Animation", R"({"clips": [{"name": "walk", "length": 0.5, "loop": true, "tracks": [],
        "events": [{"t": 0, "op": "Say", "arg": "start"}, {"t": 0.25, "op": "Step"}]}]})")),
        "");
    auto* anim = on<Animation>("R");
    auto* rx = on<AnimReceiver>("R");
    anim->advance(0.1f);
    EXPECT_EQ(rx->said, std::vector<std::string>{"start"});  // the event at 0 fires as the clip starts
    EXPECT_EQ(rx->steps, 0);
    anim->advance(0.15f);  // lands exactly on 0.25
    EXPECT_EQ(rx->steps, 1);
    // A step of zero starts and ends on 0.25. The event there has fired already, so the range a
    // step covers has to leave out a start that was handled before.
    anim->advance(0.0f);
    EXPECT_EQ(rx->steps, 1);
    // Steps come at 0.75 and 1.25, and the end of the range counts, so 1 + 2 = 3. "start" is said
    // at 0.5 and 1.0, which with the first makes 3 as well.
    anim->advance(1.0f);  // 0.25 -> 1.25 skips over two more passes' events
    EXPECT_EQ(rx->steps, 3);
    EXPECT_EQ(rx->said.size(), 3u);  // passes starting at 0.5 and 1.0
}

TEST_F(AnimTest, EventOfAClipThatDoesNotLoopFiresOnceAndItStops) {
    // The event sits exactly on the clip's end, so it has to be delivered before the clip stops.
    // Running for more than three lengths would show a second firing.
    ASSERT_EQ(load(robot("Animation", R"({"clips": [{"name": "once", "length": 0.3, "tracks": [],
        "events": [{"t": 0.3, "op": "Step"}]}]})")),
              "");
    runFor(1.0);
    EXPECT_EQ(on<AnimReceiver>("R")->steps, 1);
    EXPECT_FALSE(on<Animation>("R")->isPlaying());
}

TEST_F(AnimTest, CrossFadeBlendsPositionsAndEndsTheOldClip) {
    // Each track has a single key, so its value does not change with time and the pose depends on
    // the blend weights alone.
    ASSERT_EQ(load(robot("Animation", R"({"playAutomatically": false, "clips": [
        {"name": "a", "length": 1, "loop": true, "tracks": [{"path": "LegL", "property": "position", "keys": [[0, [0, 0, 0]]]},
                                                             {"path": "LegL", "property": "rotation", "keys": [[0, [0, 0, 0]]]}]},
        {"name": "b", "length": 1, "loop": true, "tracks": [{"path": "LegL", "property": "position", "keys": [[0, [10, 0, 0]]]},
                                                             {"path": "LegL", "property": "rotation", "keys": [[0, [0, 90, 0]]]}]}]})")),
              "");
    auto* anim = on<Animation>("R");
    ASSERT_FALSE(anim->isPlaying());
    anim->play("a");
    anim->crossFade("b", 1.0f);
    // Halfway through the 1 s fade both clips weigh 0.5: x is 0.5 * 0 + 0.5 * 10 = 5 and the angle
    // is 45. The old clip counts as playing until the fade is over.
    anim->advance(0.5f);
    EXPECT_NEAR(obj("R/LegL")->localPosition().x, 5, kEps);
    EXPECT_NEAR(obj("R/LegL")->localEulerAngles().y, 45, 0.01f);
    EXPECT_TRUE(anim->isPlaying("a"));
    anim->advance(0.5f);
    EXPECT_NEAR(obj("R/LegL")->localPosition().x, 10, kEps);
    EXPECT_FALSE(anim->isPlaying("a"));
    EXPECT_TRUE(anim->isPlaying("b"));
    anim->crossFade("b", 0.3f);  // already playing: not rewound
    // The clip has run for 0.5 + 0.5 = 1 s. A rewind would give 0, and so would a time wrapped at
    // the clip's length of 1 s.
    EXPECT_NEAR(anim->time("b"), 1.0f, kEps);
}

TEST_F(AnimTest, PlayQueuedWaitsForTheClipsPlayingToEnd) {
    ASSERT_EQ(load(robot("Animation", R"({"playAutomatically": false, "clips": [
        {"name": "open", "length": 0.5, "tracks": [{"path": "LegL", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [1, 0, 0]]]}]},
        {"name": "idle", "length": 1, "loop": true, "tracks": []}]})")),
              "");
    auto* anim = on<Animation>("R");
    anim->playQueued("open");  // nothing plays: starts at once
    EXPECT_TRUE(anim->isPlaying("open"));
    anim->playQueued("idle");
    // 0.3 s is short of the 0.5 s length, so idle still waits. The next 0.3 s passes the end: open
    // stops and idle starts within the same advance().
    anim->advance(0.3f);
    EXPECT_FALSE(anim->isPlaying("idle"));
    anim->advance(0.3f);
    EXPECT_FALSE(anim->isPlaying("open"));
    EXPECT_TRUE(anim->isPlaying("idle"));
    EXPECT_NEAR(obj("R/LegL")->localPosition().x, 1, kEps);  // the door stays open
    anim->stop();
    EXPECT_FALSE(anim->isPlaying());
}

// One refused input with a fragment of the error it must give. The controller test further down
// reuses the type, with a transition in the clip field.
struct BadClip {
    const char* what;
    std::string clip;
    std::string message;
};

TEST_F(AnimTest, BadClipsRefuseTheFileNamingTheField) {
    // Each entry becomes the single element of the "clips" array: an object is a clip written in
    // place, a plain string names a clip file.
    const BadClip cases[] = {
        {"unknown key", R"({"name": "x", "lenght": 1})", R"(unknown key "lenght" in a clip)"},
        {"no name", R"({"length": 1})", R"(a clip needs a "name")"},
        {"unknown property",
         R"({"name": "x", "tracks": [{"path": "A", "property": "colour", "keys": [[0, 1]]}]})",
         "field 'clips[0].tracks[0].property': expected one of"},
        {"keys out of order",
         R"({"name": "x", "tracks": [{"property": "position", "keys": [[0.5, [0, 0, 0]], [0.2, [0, 0, 0]]]}]})",
         "comes before the previous key"},
        {"key past the length",
         R"({"name": "x", "length": 1, "tracks": [{"property": "scale", "keys": [[2, 1]]}]})",
         "past its length"},
        {"bad vector", R"({"name": "x", "tracks": [{"property": "position", "keys": [[0, [1, 2]]]}]})",
         "clips[0].tracks[0].keys[0]': expected a vector"},
        {"event without op", R"({"name": "x", "length": 1, "events": [{"t": 0.5}]})",
         R"(an event needs "op")"},
        {"missing clip file", R"("no_such_clip")", "clip file 'no_such_clip'"},
        {"clip file outside content", R"("../scenes/build")", "not a plain file name"},
    };
    for (const BadClip& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = load(robot("Animation", R"({"clips": [)" + c.clip + "]}"));
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_THAT(error, HasSubstr("component Animation"));
    }
}

// --- controller ----------------------------------------------------------------------------------

TEST_F(AnimTest, TriggerMovesToItsStateOnceAndExitTimeReturns) {
    // The first transition can leave from any state. The second has no condition and relies on
    // exitTime 1, the end of the 1 s fire clip.
    ASSERT_EQ(load(robot("Animator", controller(R"(
        {"from": "Any", "to": "Fire", "conditions": ["fireplay"]},
        {"from": "Fire", "to": "Idle", "exitTime": 1})"))),
              "");
    auto* a = on<Animator>("R");
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_FALSE(obj("R/Hat")->activeSelf());
    // Setting a trigger just stores it; the state changes when the next frame evaluates the
    // transitions, so the trigger still reads true here.
    a->setTrigger("fireplay");
    EXPECT_TRUE(a->getBool("fireplay"));
    frames(1);
    EXPECT_EQ(a->currentState(), "Fire");
    EXPECT_FALSE(a->getBool("fireplay"));  // consumed by the transition
    EXPECT_TRUE(obj("R/Hat")->activeSelf());
    runFor(0.9);
    EXPECT_EQ(a->currentState(), "Fire");
    // Brings the total to about 1.05 s, past the exit time, while the check at about 0.9 s was
    // still before it.
    runFor(0.15);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_FALSE(obj("R/Hat")->activeSelf());  // back to its rest value
}

struct ConditionCase {
    const char* what;
    std::string transition;
    std::function<void(Animator&)> set;
    std::string expected;
};

TEST_F(AnimTest, IntBoolAndFloatConditionsPickTheState) {
    // Parameters start at 0 or false, and some cases rest on that: "bool false" sets nothing and
    // still moves, while "all conditions" sets state to 1 but leaves Fall false, so it stays in
    // Idle.
    const ConditionCase cases[] = {
        {"int equals", R"({"from": "Idle", "to": "Walk", "conditions": ["state == 1"]})",
         [](Animator& a) { a.setInteger("state", 1); }, "Walk"},
        {"int equals, other value", R"({"from": "Idle", "to": "Walk", "conditions": ["state == 1"]})",
         [](Animator& a) { a.setInteger("state", 2); }, "Idle"},
        {"int not equal", R"({"from": "Idle", "to": "Walk", "conditions": ["state != 0"]})",
         [](Animator& a) { a.setInteger("state", 3); }, "Walk"},
        {"bool true", R"({"from": "Any", "to": "Down", "conditions": ["Fall"]})",
         [](Animator& a) { a.setBool("Fall", true); }, "Down"},
        {"bool false", R"({"from": "Idle", "to": "Down", "conditions": ["!Fall"]})", [](Animator&) {},
         "Down"},
        {"float greater", R"({"from": "Idle", "to": "Walk", "conditions": ["speed > 0.1"]})",
         [](Animator& a) { a.setFloat("speed", 0.5f); }, "Walk"},
        {"float less", R"({"from": "Idle", "to": "Walk", "conditions": ["speed < 0.1"]})",
         [](Animator& a) { a.setFloat("speed", 0.5f); }, "Idle"},
        {"all conditions", R"({"from": "Idle", "to": "Walk", "conditions": ["state == 1", "Fall"]})",
         [](Animator& a) { a.setInteger("state", 1); }, "Idle"},
        {"object form",
         R"({"from": "Idle", "to": "Walk", "conditions": [{"param": "state", "mode": "greater", "value": 4}]})",
         [](Animator& a) { a.setInteger("state", 5); }, "Walk"},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading again for each case gives a new Animator, so values set by one case do not reach
        // the next.
        ASSERT_EQ(load(robot("Animator", controller(c.transition))), "");
        auto* a = on<Animator>("R");
        c.set(*a);
        frames(2);
        EXPECT_EQ(a->currentState(), c.expected);
    }
}

TEST_F(AnimTest, BlendTimeCrossFadesStatesAndReportsTheTransition) {
    ASSERT_EQ(load(robot("Animator", controller(R"(
        {"from": "Idle", "to": "Walk", "conditions": ["speed > 0.1"], "blend": 0.5})"))),
              "");
    auto* a = on<Animator>("R");
    a->setFloat("speed", 1);
    // A zero step still evaluates transitions. From here currentState() already names the target,
    // although the leg still stands at rest.
    a->advance(0);  // the transition starts, with the walk at weight 0
    EXPECT_EQ(a->currentState(), "Walk");
    EXPECT_TRUE(a->isInTransition());
    EXPECT_NEAR(angleBetween(obj("R/LegL")->localRotation(), Quat::identity()), 0, 0.01f);
    a->advance(0.125f);  // a quarter in: the walk (15 degrees at t = 0.125) at weight 0.25 over the rest pose
    EXPECT_NEAR(angleBetween(obj("R/LegL")->localRotation(), Quat::identity()), 3.75f, 0.1f);
    a->advance(0.375f);  // blend done, walk at t = 0.5: -30 degrees
    EXPECT_FALSE(a->isInTransition());
    EXPECT_NEAR(angleBetween(obj("R/LegL")->localRotation(), Quat::euler(-30, 0, 0)), 0, 0.01f);
}

TEST_F(AnimTest, PausedGameHoldsNormalAnimatorsButNotUnscaledOnes) {
    for (const char* mode : {"normal", "unscaled"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(load(robot("Animator", controller("", std::string(R"(, "updateMode": ")") + mode + "\""))),
                  "");
        auto* a = on<Animator>("R");
        a->play("Walk");
        // Pauses game time once the state is set. It goes back to 1 afterwards because both modes
        // run on the same engine.
        engine->time().setTimeScale(0);
        runFor(0.25);
        engine->time().setTimeScale(1);
        bool unscaled = std::string(mode) == "unscaled";
        // The walk lasts 1 s, so its normalized time equals the seconds played: 0.25 when
        // unscaled, 0 when held by the pause.
        EXPECT_NEAR(a->normalizedTime(), unscaled ? 0.25f : 0.0f, 0.02f);
    }
}

TEST_F(AnimTest, PlayAndParameterOperationsDriveItFromBindingsAndEvents) {
    ASSERT_EQ(load(robot("Animator",
                         controller(R"({"from": "Idle", "to": "Walk", "conditions": ["state == 1"]})"))),
              "");
    auto* a = on<Animator>("R");
    // The operation takes a single argument, so the parameter's name and value travel in one
    // string, joined by an equals sign.
    EXPECT_TRUE(a->callOperation("SetInteger", OpArg(std::string("state=1"))));
    EXPECT_EQ(a->getInteger("state"), 1);
    frames(1);
    EXPECT_EQ(a->currentState(), "Walk");
    // Play takes effect before the call returns, so no frame is run before the check, unlike the
    // parameter change above, which waits for a frame to take the transition.
    EXPECT_TRUE(a->callOperation("Play", OpArg(std::string("Down"))));
    EXPECT_EQ(a->currentState(), "Down");
    size_t from = console().lines().size();
    a->play("Nowhere");
    EXPECT_EQ(a->currentState(), "Down");
    EXPECT_TRUE(console().contains("Animator on 'R': Play: no state 'Nowhere'", from));
}

TEST_F(AnimTest, ReactivationStartsOverUnlessTheStateIsKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        ASSERT_EQ(load(robot("Animator", controller("", std::string(R"(, "keepStateOnDisable": )") +
                                                            (keep ? "true" : "false")))),
                  "");
        auto* a = on<Animator>("R");
        a->play("Walk");
        a->setInteger("state", 4);
        // With the flag false, switching off and on resets both the state and the parameters: Walk
        // becomes Idle and 4 becomes 0. With it true, both survive.
        obj("R")->setActive(false);
        obj("R")->setActive(true);
        EXPECT_EQ(a->currentState(), keep ? "Walk" : "Idle");
        EXPECT_EQ(a->getInteger("state"), keep ? 4 : 0);
    }
}

TEST_F(AnimTest, BadControllersRefuseTheFile) {
    // The clip field holds a transition here. Conditions are checked against the parameter's type,
    // and errors use the long mode names: a leading ! is reported as "ifNot" and a bare name as
    // "if".
    const BadClip cases[] = {
        {"unknown target state", R"({"from": "Idle", "to": "Run", "conditions": ["Fall"]})",
         "'Run' is not a state"},
        {"unknown parameter", R"({"from": "Idle", "to": "Walk", "conditions": ["jump"]})",
         "'jump' is not a parameter"},
        {"trigger tested false", R"({"from": "Idle", "to": "Walk", "conditions": ["!fireplay"]})",
         "parameter 'fireplay' (trigger) cannot be tested with \"ifNot\""},
        {"int tested as bool", R"({"from": "Idle", "to": "Walk", "conditions": ["state"]})",
         "parameter 'state' (int) cannot be tested with \"if\""},
        {"never fires", R"({"from": "Idle", "to": "Walk"})", "needs a condition or an exitTime"},
        {"bad comparison", R"({"from": "Idle", "to": "Walk", "conditions": ["state == one"]})",
         "is not \"name == number\""},
    };
    for (const BadClip& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(load(robot("Animator", controller(c.clip))), HasSubstr(c.message));
    }
    EXPECT_THAT(load(robot("Animator", R"({"controller": {"states": [{"name": "A", "clip": "nope"}]}})")),
                HasSubstr("state 'A' plays clip 'nope'"));
    EXPECT_THAT(
        load(robot("Animator", R"({"controller": {"states": [{"name": "A"}], "defaultState": "B"}})")),
        HasSubstr("defaultState 'B' is not a state"));
    EXPECT_THAT(load(robot("Animator", R"({"updateMode": "sometimes"})")), HasSubstr("field 'updateMode'"));
}

TEST_F(AnimTest, ControllerAndChildrenBuiltInCodeAfterTheComponentStillPlay) {
    SceneObject* r = scene().createObject("R");
    auto* a = r->addComponent<Animator>();  // wakes at once, with nothing to play yet
    AnimClip wave;
    wave.name = "wave";
    wave.loop = true;
    // The track names a child that does not exist yet. Arm is created after play(), so a failed
    // lookup of the path must not be settled for good when the state starts.
    wave.tracks.push_back({"Arm", AnimProperty::Position, {{0, {0, 0, 0}}, {1, {2, 0, 0}}}});
    a->controller.clips.push_back(wave);
    a->controller.states.push_back({.name = "Idle"});
    a->controller.states.push_back({.name = "Wave", .clip = "wave"});
    a->play("Wave");
    EXPECT_EQ(a->currentState(), "Wave");
    SceneObject* arm = scene().createObject("Arm", r);
    runFor(0.5);
    EXPECT_NEAR(arm->localPosition().x, 1, 0.05f);
}

TEST_F(AnimTest, RobotControllerFromContentWalksAndFires) {
    // The controller field is a string here, which names a controller from the content instead of
    // writing one in place. Changes to that content can therefore fail this test.
    ASSERT_EQ(load(R"({"objects": [{"name": "Robot", "components": [
        {"type": "Animator", "fields": {"controller": "robot"}}], "children": [
        {"name": "ArmL"}, {"name": "ArmR"}, {"name": "LegL"}, {"name": "LegR"}]}]})"),
              "");
    auto* a = on<Animator>("Robot");
    EXPECT_EQ(a->currentState(), "Idle");
    a->setFloat("speed", 2);
    runFor(0.5);
    EXPECT_EQ(a->currentState(), "Walk");
    EXPECT_GT(angleBetween(obj("Robot/LegL")->localRotation(), Quat::identity()), 5.0f);
    a->setTrigger("fireplay");
    frames(1);
    EXPECT_EQ(a->currentState(), "Fire");
    // Speed goes back to 0 while the fire state plays. A second later the robot must be in Idle
    // with its leg at rest, not left in the pose of the last walking frame.
    a->setFloat("speed", 0);
    runFor(1.0);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_NEAR(angleBetween(obj("Robot/LegL")->localRotation(), Quat::identity()), 0, 0.01f);
}

}  // namespace
}  // namespace nr::test
