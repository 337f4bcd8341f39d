// Destroyed objects and components are freed at the end of the frame after their destruction (after a
// physics step when they had colliders), and nothing the engine knows still points at them: registered
// references read null, Weak pointers turn null, delayed calls, routines, input and physics let go.
// Under the address sanitizer a pointer kept past the free is a crash, which is what these look for.

#include "ConsoleMatch.h"
#include "PhysicsFixture.h"

#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

#include <memory>
#include <vector>

namespace nr::test {

namespace {
// Holds references of every registered kind, and does things later: calls, routines.
struct Keeper : Behaviour {
    SceneObject* target = nullptr;
    std::vector<SceneObject*> targets;
    Keeper* other = nullptr;
    std::vector<Keeper*> others;
    // Neither counter is a registered field; they show that delayed calls and routines really ran
    // before the destroy.
    int pings = 0, ticks = 0;
    void Ping() { ++pings; }
    // The loop has no end of its own, so a Tick routine stays live until the engine drops it.
    Routine Tick() {
        for (;;) {
            co_await wait(0.05f);
            ++ticks;
        }
    }
};
}  // namespace
}  // namespace nr::test

using nr::test::Keeper;
// The field entries let the engine find these pointers and null them; the two ops can be reached
// by name, as invoke and startCoroutine do with "Ping" and "Tick".
NR_REGISTER(Keeper, c) {
    c.field("target", &Keeper::target);
    c.field("targets", &Keeper::targets);
    c.field("other", &Keeper::other);
    c.field("others", &Keeper::others);
    c.op("Ping", &Keeper::Ping);
    c.op("Tick", &Keeper::Tick);
}

namespace nr::test {

class Reclaim : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        console().setEcho(false);
        // Starts from an empty record, so the logged checks match messages of the running test
        // alone.
        console().clearRecord();
    }
    void TearDown() override {
        PhysicsTest::TearDown();
        // Echo comes back after the base teardown, so messages written during that teardown stay
        // quiet too.
        console().setEcho(true);
    }
    /// A template of two objects (a shell with a trail child), each with a Keeper.
    SceneObject* shellTemplate() {
        // The template is built detached and then handed to the scene by addTemplate; find does
        // not see it, while a copy of it adds two objects and two Keepers.
        SceneObject* t = scene().createDetached("Shell");
        scene().createDetached("Trail", t)->addComponent<Keeper>();
        t->addComponent<Keeper>();
        scene().addTemplate(t);
        return t;
    }
    size_t objects() { return scene().allObjects().size(); }
};

TEST_F(Reclaim, ACopyIsFreedTheFrameAfterItsDestructionAndEveryRegisteredReferenceReadsNull) {
    SceneObject* stable = scene().createObject("Stable");
    Keeper* stableKeeper = stable->addComponent<Keeper>();
    Keeper* holder = scene().createObject("Holder")->addComponent<Keeper>();
    SceneObject* shell = shellTemplate();
    frames(1);
    // Counts are taken after a settling frame, with the template already in place, so what the
    // copy adds must be gone again at the end.
    const size_t objectsBefore = objects(), componentsBefore = scene().componentCount();

    SceneObject* copy = Component::instantiate(shell);
    SceneObject* trail = copy->child(0);
    holder->target = copy;
    // The lists mix objects that will go with one that stays, which shows that reclaiming nulls
    // single slots and leaves their neighbours.
    holder->targets = {copy, stable, trail};
    holder->other = copy->getComponent<Keeper>();
    holder->others = {trail->getComponent<Keeper>(), stableKeeper};
    copy->getComponent<Keeper>()->target = stable;  // references out of the copy do not matter
    Weak<SceneObject> weak = trail;
    Weak<Keeper> weakKeeper = copy->getComponent<Keeper>();
    EXPECT_EQ(objects(), objectsBefore + 2);

    Component::destroy(copy);
    // The first frame destroys the copy and the second frees it. Between the two the raw pointer
    // may still be read, as the next line does; after the second it must not be followed.
    frames(1);
    ASSERT_TRUE(copy->destroyed()) << "destroyed at the end of the frame, still there to test";
    EXPECT_EQ(holder->target, copy);
    ASSERT_NE(weak, nullptr);
    EXPECT_TRUE(weak->destroyed());

    frames(1);
    EXPECT_EQ(holder->target, nullptr);
    EXPECT_EQ(holder->targets, (std::vector<SceneObject*>{nullptr, stable, nullptr}))
        << "lists keep their length";
    EXPECT_EQ(holder->other, nullptr);
    EXPECT_EQ(holder->others, (std::vector<Keeper*>{nullptr, stableKeeper}));
    EXPECT_EQ(weak, nullptr);
    EXPECT_EQ(weakKeeper, nullptr);
    EXPECT_EQ(objects(), objectsBefore);
    EXPECT_EQ(scene().componentCount(), componentsBefore);
    EXPECT_EQ(engine->awaitingReclaim(), 0u);
    EXPECT_EQ(scene().find("Shell"), nullptr);
    EXPECT_NE(scene().findTemplate("Shell"), nullptr) << "the template stays";
}

TEST_F(Reclaim, AComponentDestroyedAloneIsFreedFromItsObjectThatLivesOn) {
    SceneObject* o = scene().createObject("O");
    // Added first, so getComponent finds this one until it is removed; finding holder at the end
    // proves the list was updated.
    Keeper* doomed = o->addComponent<Keeper>();
    Keeper* holder = o->addComponent<Keeper>();
    holder->other = doomed;
    holder->others = {doomed, holder};
    Weak<Keeper> weak = doomed;
    const size_t componentsBefore = scene().componentCount();
    Component::destroy(doomed);
    frames(2);
    EXPECT_EQ(weak, nullptr);
    EXPECT_EQ(holder->other, nullptr);
    EXPECT_EQ(holder->others, (std::vector<Keeper*>{nullptr, holder}));
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_EQ(o->getComponent<Keeper>(), holder);
    EXPECT_EQ(scene().componentCount(), componentsBefore - 1);
    EXPECT_FALSE(o->destroyed());
}

TEST_F(Reclaim, DelayedCallsDestroysAndRoutinesOfAFreedCopyGoWithIt) {
    SceneObject* shell = shellTemplate();
    frames(1);
    const size_t callsBefore = engine->scheduler().pendingCallCount();
    SceneObject* copy = Component::instantiate(shell);
    Keeper* k = copy->getComponent<Keeper>();
    k->invokeRepeating("Ping", 0.1f, 0.1f);
    // Due long after the copy is destroyed at about half a second, like the destroys at 3 and 4
    // seconds below; the repeating call has no end by itself.
    k->invoke("Ping", 5);
    k->startCoroutine("Tick");
    copy->child(0)->getComponent<Keeper>()->startCoroutine("Tick");
    Component::destroy(copy->child(0), 3);  // a later destroy of what goes earlier with its parent
    Component::destroy(k, 4);
    runFor(0.5);
    EXPECT_GT(k->pings, 0);
    EXPECT_GT(k->ticks, 0);
    EXPECT_EQ(engine->scheduler().liveRoutineCount(), 2u);

    Component::destroy(copy);
    // By 6.5 seconds the times 3, 4 and 5 have passed, so an entry left behind would have come due
    // on freed objects.
    runFor(6);  // past every call and destroy it had asked for
    EXPECT_EQ(engine->scheduler().liveRoutineCount(), 0u);
    EXPECT_EQ(engine->scheduler().pendingCallCount(), callsBefore);
    EXPECT_EQ(engine->awaitingReclaim(), 0u);
}

TEST_F(Reclaim, NoRoutineStartsOnADestroyedComponent) {
    SceneObject* o = scene().createObject("O");
    Keeper* k = o->addComponent<Keeper>();
    Component::destroy(k);
    // After one frame the component is destroyed but not yet freed, so the call below can still be
    // made through the raw pointer.
    frames(1);
    ASSERT_TRUE(k->destroyed());
    k->startCoroutine("Tick");  // its object is still active: only the destroy stops it
    EXPECT_EQ(engine->scheduler().liveRoutineCount(), 0u);
    frames(2);
    EXPECT_EQ(o->components().size(), 0u);
}

// The press and the pointer rest on widgets the engine frees while the finger is still down.
TEST_F(Reclaim, InputLetsGoOfAPressedButtonAndOfWhatThePointerIsOver) {
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto place = [&](const char* name, GuiRect r) {
        SceneObject* o = scene().createObject(name, canvas);
        UIRect* u = o->addComponent<UIRect>();
        // Anchors and pivot at the top left with y negated let the rectangles below be given in
        // screen terms, x to the right and y down.
        u->anchorMin = u->anchorMax = u->pivot = {0, 1};
        u->anchoredPosition = {r.x, -r.y};
        u->sizeDelta = {r.w, r.h};
        return o;
    };
    SceneObject* btn = place("Btn", {0, 0, 200, 200});
    Button* b = btn->addComponent<Button>();
    SceneObject* picture = place("Picture", {400, 0, 200, 200});
    picture->addComponent<Image>();
    Input& in = engine->input();
    in.contactDown(1, {10, 10});               // a finger on the button
    in.contactDown(Input::kMouse, {500, 50});  // the mouse on the picture: the pointer
    frames(3);
    ASSERT_TRUE(b->pressed());
    ASSERT_EQ(in.pointer().over, picture);
    ASSERT_EQ(in.pressTarget(), picture);

    Component::destroy(btn);
    Component::destroy(picture);
    frames(2);
    EXPECT_EQ(in.pointer().over, nullptr);
    EXPECT_EQ(in.pressTarget(), nullptr);
    EXPECT_TRUE(in.dragging(canvas)) << "the press went down under the canvas, which is still there";
    // The contacts now move and lift over objects that are gone, and the releases must still clear
    // both of them without reaching those objects.
    in.contactMove(1, {20, 20});
    in.contactUp(1, {20, 20});
    in.contactUp(Input::kMouse, {500, 50});
    frames(3);
    EXPECT_EQ(in.contacts(), 0u);
}

// A body destroyed inside a trigger leaves it at the next physics step, however long that takes (the
// game paused meanwhile): only then is it freed.
TEST_F(Reclaim, ABodyDestroyedInsideATriggerLeavesItAtTheNextStepAndIsFreedAfter) {
    SceneObject* zone = make("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}, true);
    PhysicsProbe* heard = probe(zone);
    SceneObject* crate = make("Crate", {0, 0, 0});
    box(crate, {1, 1, 1});
    body(crate, false);
    steps(3);
    ASSERT_EQ(heard->log, (std::vector<std::string>{"enter Crate"}));
    const size_t before = objects();

    Component::destroy(crate);
    // At time scale zero the frames still run but the world does not step, so the crate's leaving
    // cannot be reported yet and its memory has to wait.
    engine->time().setTimeScale(0);
    steps(5);
    EXPECT_EQ(objects(), before) << "held while the world has not stepped";
    EXPECT_EQ(heard->exits, 0);
    engine->time().setTimeScale(1);
    steps(1);
    EXPECT_EQ(heard->log, (std::vector<std::string>{"enter Crate", "exit Crate"}));
    EXPECT_EQ(objects(), before - 1) << "freed at the end of the frame of that step";

    // And the other way round: the trigger goes while a body is in it.
    SceneObject* crate2 = make("Crate2", {0, 0, 0});
    box(crate2, {1, 1, 1});
    body(crate2, false);
    PhysicsProbe* inside = probe(crate2);
    steps(2);
    ASSERT_EQ(inside->enters, 1);
    Component::destroy(zone);
    steps(3);
    EXPECT_EQ(inside->exits, 1);
    EXPECT_EQ(scene().find("Zone"), nullptr);
    EXPECT_EQ(objects(), before - 1);  // the zone gone, the second crate come
    steps(5);
    EXPECT_EQ(inside->exits, 1);
}

TEST_F(Reclaim, WhatSurvivesASceneReloadLetsGoOfTheOldScene) {
    const char* text = R"({"objects": [{"name": "Door"}, {"name": "Lamp"}]})";
    // Loads the text and swaps it in. The raw scene pointer is taken first, because the owner is
    // moved into the engine and goLive runs after the swap.
    auto load = [&] {
        SceneLoad l = SceneFile::loadString(*engine, text, "reload.json");
        ASSERT_TRUE(l) << l.error;
        Scene* s = l.scene.get();
        engine->replaceActiveScene(std::move(l.scene));
        s->goLive(l.roots);
    };
    load();
    SceneObject* survivor = scene().createObject("Survivor");
    Keeper* k = survivor->addComponent<Keeper>();
    engine->keepAcrossLoads(survivor);
    k->target = scene().find("Door");
    k->targets = {scene().find("Lamp"), survivor};
    Weak<SceneObject> weak = scene().find("Lamp");
    Component::destroy(scene().find("Door"));  // waiting to be freed when the scene goes
    frames(1);
    ASSERT_EQ(engine->awaitingReclaim(), 1u);

    // No frame runs between this load and the checks: replacing the scene must null the survivor's
    // references at once, both to the live lamp and to the door already waiting to be freed.
    load();
    EXPECT_EQ(k->target, nullptr);
    EXPECT_EQ(k->targets, (std::vector<SceneObject*>{nullptr, survivor}));
    EXPECT_EQ(weak, nullptr);
    EXPECT_EQ(engine->awaitingReclaim(), 0u);
    // The new door could sit at the address of the old one, so leftover bookkeeping for the freed
    // door would wrongly null this reference.
    k->target = scene().find("Door");
    frames(3);
    EXPECT_NE(k->target, nullptr) << "the new scene's door";
}

TEST_F(Reclaim, ObjectsOfTheSurvivingSceneAndOfTheActiveOneGoTogether) {
    SceneObject* kept = scene().createObject("Kept");
    SceneObject* keptChild = scene().createObject("KeptChild", kept);
    engine->keepAcrossLoads(kept);
    Keeper* holder = kept->addComponent<Keeper>();
    SceneObject* here = scene().createObject("Here");
    holder->targets = {keptChild, here};
    // Kept objects are counted in the persistent scene and the others in the active one. One
    // holder refers into both, and the same two frames must clear both slots.
    const size_t persistentBefore = engine->persistentScene().allObjects().size();
    const size_t activeBefore = objects();
    Component::destroy(keptChild);
    Component::destroy(here);
    frames(2);
    EXPECT_EQ(holder->targets, (std::vector<SceneObject*>{nullptr, nullptr}));
    EXPECT_EQ(engine->persistentScene().allObjects().size(), persistentBefore - 1);
    EXPECT_EQ(objects(), activeBefore - 1);
}

TEST_F(Reclaim, CopiesMadeAndDestroyedAllTheTimeKeepTheSceneTheSameSize) {
    SceneObject* shell = shellTemplate();
    auto churn = [&](int frameCount) {
        for (int i = 0; i < frameCount; ++i) {
            // Twenty copies come per frame and go a quarter of a second later, so after a short
            // run as many are freed as are made.
            for (int j = 0; j < 20; ++j) Component::destroy(Component::instantiate(shell), 0.25f);
            frames(1, kStep);
        }
    };
    // Runs up to that balance; the counts taken after it are the size the longer run must end
    // with.
    churn(50);
    const size_t objectsSettled = objects(), componentsSettled = scene().componentCount();
    churn(200);
    EXPECT_EQ(objects(), objectsSettled);
    EXPECT_EQ(scene().componentCount(), componentsSettled);
}

TEST_F(Reclaim, NothingGoesUnderADestroyedObject) {
    SceneObject* gun = scene().createObject("Gun");
    SceneObject* loose = scene().createObject("Loose");
    SceneObject* shell = shellTemplate();
    Component::destroy(gun);
    frames(1);
    ASSERT_TRUE(gun->destroyed());
    // The gun is destroyed but still in memory. The loose object refuses the move, stays where it
    // was and lives on.
    loose->setParent(gun);
    EXPECT_EQ(loose->parent(), nullptr);
    // A new object meant for the destroyed parent is still returned, so the caller gets a usable
    // pointer, but it is put at the root and goes with the next frame.
    SceneObject* flash = scene().instantiate(shell, gun);
    EXPECT_EQ(flash->parent(), nullptr);
    SceneObject* made = scene().createObject("Smoke", gun);
    EXPECT_EQ(made->parent(), nullptr);
    EXPECT_TRUE(logged({"'Gun' is destroyed", "'Loose' stays"}));
    EXPECT_TRUE(logged({"'Gun' is destroyed", "'Smoke'"}));
    frames(1);
    EXPECT_TRUE(flash->destroyed()) << "destroyed with the frame, as under its parent";
    EXPECT_TRUE(made->destroyed());
    frames(1);
    EXPECT_EQ(scene().find("Loose"), loose);
    // The copy has been freed by the second frame, and find does not report the template.
    EXPECT_EQ(scene().find("Shell"), nullptr);
}

}  // namespace nr::test
