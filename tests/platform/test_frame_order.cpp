// One frame, step by step: everything the engine runs in a frame, in the order Engine.h gives, and
// what becomes of the colliders of an object that survives a scene load.

#include "ConsoleMatch.h"
#include "PhysicsFixture.h"
#include "TempDir.h"

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Routine.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

#include <memory>
#include <string>
#include <vector>

namespace nr::test {
namespace {

std::vector<std::string> gSteps;
int64_t gClickFrame = -1;  // kept here: the probe that clicks ends with its scene in the frame recorded

void record(const std::string& step) {
    gSteps.push_back(step);
}

struct FrameProbe : Behaviour {
    std::string label;
    /// Destroyed from this probe's per-frame step.
    SceneObject* doom = nullptr;
    /// Asked for from this probe's per-frame step, at once.
    std::string sceneToLoad;
    int64_t updateFrame = -1;

    void awake() override { record("awake " + label); }
    void onEnable() override { record("enable " + label); }
    void start() override { record("start " + label); }
    void fixedUpdate() override { record("fixed " + label); }
    void update() override {
        record("update " + label);
        updateFrame = gameTime().frameCount();
        if (doom) engine().destroyLater(std::exchange(doom, nullptr), 0);
        if (!sceneToLoad.empty()) engine().scenes().loadScene(std::exchange(sceneToLoad, {}));
    }
    void lateUpdate() override { record("late " + label); }
    void onGUI() override { record("gui " + label); }
    void onDisable() override { record("disable " + label); }
    void onDestroy() override { record("destroy " + label); }

    void Called() { record("delayed call " + label); }
    void Released() { record("release binding " + label); }
    void Clicked() {
        record("click binding " + label);
        gClickFrame = gameTime().frameCount();
    }
    Routine Waiting() {
        co_await wait(0.01f);
        record("routine " + label);
    }
};

/// A physics world that only says when the engine steps it.
class RecordingWorld : public PhysicsWorld {
  public:
    explicit RecordingWorld(std::string label) : label_(std::move(label)) {}
    void step(float) override { record("physics step " + label_); }
    void dispatchEvents() override { record("physics events " + label_); }

  private:
    std::string label_;
};

}  // namespace
}  // namespace nr::test

using nr::test::FrameProbe;
NR_REGISTER(FrameProbe, c) {
    c.field("label", &FrameProbe::label);
    c.op("Called", &FrameProbe::Called);
    c.op("Released", &FrameProbe::Released);
    c.op("Clicked", &FrameProbe::Clicked);
    c.op("Waiting", &FrameProbe::Waiting);
}

namespace nr::test {
namespace {

std::string probeScene(const std::string& label) {
    return R"({"objects": [{"name": ")" + label +
           R"(", "components": [{"type": "FrameProbe", "fields": {"label": ")" + label + R"("}}]}]})";
}

class FrameOrder : public QuietEngineTest {
  protected:
    void SetUp() override {
        content_.scenes({{"Here", "here.json", R"({"objects": []})"},
                         {"Next", "next.json", probeScene("next")},
                         {"Other", "other.json", probeScene("other")}});
        QuietEngineTest::SetUp();
        ASSERT_TRUE(engine->scenes().loadBuildList(content_.path()));
        ASSERT_TRUE(engine->scenes().loadSceneNow("Here"));
        gSteps.clear();
    }
    void TearDown() override {
        QuietEngineTest::TearDown();
        gSteps.clear();
    }
    FrameProbe* probe(const std::string& label, bool active = true) {
        SceneObject* o = scene().createObject(label);
        o->setActive(active);
        auto* p = o->addComponent<FrameProbe>();
        p->label = label;
        return p;
    }

    ContentDir content_{"nr-frame"};
};

TEST_F(FrameOrder, OneFrameRunsEveryStepInItsPlace) {
    constexpr double kStep = 0.02;  // exactly one physics step per frame
    scene().setPhysics(std::make_unique<RecordingWorld>("of the active scene"));
    engine->persistentScene().setPhysics(std::make_unique<RecordingWorld>("of the surviving objects"));
    FrameProbe* kept = probe("kept");
    engine->keepAcrossLoads(kept->object());
    FrameProbe* here = probe("here");
    FrameProbe* joiner = probe("joiner", false);
    FrameProbe* doomed = probe("doomed");
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* button = scene().createObject("Button", canvas);
    UIRect* area = button->addComponent<UIRect>();  // the canvas's top left corner
    area->anchorMin = area->anchorMax = area->pivot = {0, 1};
    area->sizeDelta = {200, 200};
    auto* b = button->addComponent<Button>();
    b->onRelease.push_back(Binding::make(here->object(), "FrameProbe", "Released"));
    b->onClick.push_back(Binding::make(here->object(), "FrameProbe", "Clicked"));
    engine->drawHook = [] { record("window draws"); };

    // A background load, built and held at 0.9 until the frame to record.
    auto load = engine->scenes().loadSceneAsync("Next");
    ASSERT_TRUE(load);
    load->allowSceneActivation = false;
    engine->input().contactDown(1, {10, 10});  // the press goes down before the frame
    for (int i = 0; i < 10 && load->progress() < 0.9f; ++i) frames(1, kStep);
    ASSERT_FLOAT_EQ(load->progress(), 0.9f) << load->error();

    // What is due in the frame to record: the pointer comes up over the button, a component joins,
    // a delayed call and a routine fall due; during it an object is destroyed and a scene is asked for.
    engine->input().contactUp(1, {10, 10});
    joiner->object()->setActive(true);
    here->invoke("Called", 0.01f);
    ASSERT_TRUE(here->startCoroutine("Waiting"));
    here->doom = doomed->object();
    here->sceneToLoad = "Other";
    load->allowSceneActivation = true;
    const int64_t before = gameTime().frameCount();
    gSteps.clear();
    gClickFrame = -1;

    frames(1, kStep);

    const std::vector<std::string> expected = {
        // 1. input: the pointer's release and click, with their bindings
        "release binding here",
        "click binding here",
        // 3. joins
        "start joiner",
        // 4. physics: the steps of the components, then only the active scene's world, then its events
        "fixed kept",
        "fixed here",
        "fixed joiner",
        "fixed doomed",
        "physics step of the active scene",
        "physics events of the active scene",
        // 5. to 8.; the surviving objects run before the active scene's in every phase
        "update kept",
        "update here",
        "update joiner",
        "update doomed",
        "delayed call here",
        "routine here",
        "late kept",
        "late here",
        "late joiner",
        "late doomed",
        // 9. the GUI is recorded, then the window draws
        "gui kept",
        "gui here",
        "gui joiner",
        "gui doomed",
        "window draws",
        // 10. destroys; the background load activates (the old scene ends, the new one is created);
        // then the scene asked for at once replaces it
        "disable doomed",
        "destroy doomed",
        "disable joiner",
        "disable here",
        "destroy joiner",
        "destroy here",
        "awake next",
        "enable next",
        "disable next",
        "destroy next",
        "awake other",
        "enable other",
    };
    EXPECT_EQ(gSteps, expected);
    EXPECT_EQ(gClickFrame, before) << "the click runs before time advances";
    EXPECT_EQ(kept->updateFrame, before + 1);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(engine->scenes().activeSceneName(), "Other");

    // The next frame starts what the last one created, and the surviving world still never steps.
    gSteps.clear();
    frames(1, kStep);
    const std::vector<std::string> next = {"start other",  "fixed kept",  "fixed other", "update kept",
                                           "update other", "late kept",   "late other",  "gui kept",
                                           "gui other",    "window draws"};
    EXPECT_EQ(gSteps, next);
    engine->drawHook = nullptr;
}

TEST_F(FrameOrder, ABackgroundLoadAdvancesAtTheEndOfTheFrame) {
    FrameProbe* here = probe("here");
    auto load = engine->scenes().loadSceneAsync("Next");
    ASSERT_TRUE(load);
    load->allowSceneActivation = false;
    EXPECT_EQ(load->progress(), 0) << "asking for a load does not start it";
    frames(1);
    EXPECT_GT(load->progress(), 0);
    EXPECT_EQ(here->object()->scene(), &scene()) << "held at 0.9, the scene stays";
}

// Only the active scene's world steps. A collider on an object that survives a load stays in the world
// of the scene it came from while that scene lasts; after the load it is in no world that steps: it
// meets no trigger, pushes nothing and is found by no query, even once switched off and on again.
class SurvivingCollider : public PhysicsTest {
  protected:
    void SetUp() override {
        content_.scenes({{"A", "a.json", R"({"objects": []})"}, {"B", "b.json", R"({"objects": []})"}});
        PhysicsTest::SetUp();
        console().setEcho(false);
        console().clearRecord();
        ASSERT_TRUE(engine->scenes().loadBuildList(content_.path()));
        ASSERT_TRUE(engine->scenes().loadSceneNow("A"));
    }
    void TearDown() override {
        PhysicsTest::TearDown();
        console().setEcho(true);
    }
    /// A falling box that starts at `position`.
    SceneObject* ball(const char* name, Vec3 position) {
        SceneObject* o = make(name, position);
        box(o, {0.5f, 0.5f, 0.5f});
        body(o);
        return o;
    }

    ContentDir content_{"nr-survivor"};
};

TEST_F(SurvivingCollider, WorksWhileItsSceneLastsAndTakesNoPartAfterTheLoad) {
    SceneObject* survivor = make("Survivor", {0, 0, 0});
    box(survivor, {2, 2, 2}, true);
    PhysicsProbe* heard = probe(survivor);
    SceneObject* floor = make("Ledge", {0, -3, 0}, survivor);
    box(floor, {4, 1, 4});
    engine->keepAcrossLoads(survivor);
    EXPECT_TRUE(logged({"Survivor", "survives scene loads", "collider"}));

    ball("In A", {0, 0, 0});
    steps(2);
    EXPECT_EQ(heard->enters, 1) << "still in scene A's world";

    ASSERT_TRUE(engine->scenes().loadSceneNow("B"));
    SceneObject* inB = ball("In B", {0, 0, 0});
    steps(75);
    EXPECT_EQ(heard->enters, 1) << "no trigger event in B";
    EXPECT_LT(inB->position().y, -4) << "the ledge under the survivor stops nothing in B";
    EXPECT_FALSE(Physics::raycast({3, -3, 0}, {-1, 0, 0}, 6)) << "no query finds it";

    survivor->setActive(false);
    survivor->setActive(true);
    ball("Later", {0, 0, 0});
    steps(2);
    EXPECT_EQ(heard->enters, 1)
        << "switched off and on, it joins the surviving objects' world, which never steps";
}

}  // namespace
}  // namespace nr::test
