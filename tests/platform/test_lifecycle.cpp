/*
 * Pins down when the engine calls each lifecycle callback and in what order across parents,
 * children and components. Each Probe appends a line per callback to the shared gLog, and a test
 * drives the scene with goLive, setActive, destroy or whole frames, then compares what take()
 * returns. Because take() also empties the log, each comparison covers only the calls since the
 * previous one. The last test leaves the log aside and checks transform arithmetic between parent
 * and child.
 */
#include "EngineFixture.h"

#include "platform/scene/ClassBuilder.h"

#include <string>
#include <vector>

namespace nr::test {

namespace {
std::vector<std::string> gLog;

struct Probe : Behaviour {
    std::string label;
    void awake() override { gLog.push_back("awake " + label); }
    void onEnable() override { gLog.push_back("enable " + label); }
    void start() override { gLog.push_back("start " + label); }
    void update() override { gLog.push_back("update " + label); }
    void lateUpdate() override { gLog.push_back("late " + label); }
    void onDisable() override { gLog.push_back("disable " + label); }
    void onDestroy() override { gLog.push_back("destroy " + label); }
};

struct EarlyProbe : Probe {};

}  // namespace
}  // namespace nr::test

using nr::test::EarlyProbe;
using nr::test::Probe;
NR_REGISTER(Probe, c) {
    c.field("label", &Probe::label);
}
NR_REGISTER(EarlyProbe, c) {
    // A lower order runs earlier, so -5 puts this class ahead of a plain Probe, which declares no
    // order of its own.
    c.base<Probe>().order(-5);
}

namespace nr::test {

class Lifecycle : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
    }
    // The label is set only after addComponent returns. Tests that expect a name in the awake line
    // therefore add the probe while the object is still detached or inactive.
    template <class T = Probe>
    T* probe(SceneObject* o, const std::string& label) {
        auto* p = o->addComponent<T>();
        p->label = label;
        return p;
    }
    std::vector<std::string> take() { return std::exchange(gLog, {}); }
};

TEST_F(Lifecycle, LoadedObjectsAwakeBeforeAnyStartAndStartBeforeUpdate) {
    SceneObject* a = scene().createDetached("A");
    SceneObject* b = scene().createDetached("B", a);
    scene().createDetached("C")->setActive(false);
    probe(a, "a");
    probe(b, "b");
    // Passing only the root is enough: the child B comes along, and awake and enable run as a pair
    // per object, parent first.
    scene().goLive({a});
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"awake a", "enable a", "awake b", "enable b", "start a",
                                                "start b", "update a", "update b", "late a", "late b"}));
}

TEST_F(Lifecycle, DeclaredOrderBeatsSceneOrder) {
    SceneObject* o = scene().createDetached("O");
    probe(o, "late-class");
    probe<EarlyProbe>(o, "early-class");
    scene().goLive({o});
    // Drops the awake and enable lines, so that log[0] is the first start.
    take();
    frames(1);
    auto log = take();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "start early-class");
    EXPECT_EQ(log[1], "start late-class");
}

TEST_F(Lifecycle, ParentActivationCascadesEnableParentFirstDisableChildFirst) {
    SceneObject* p = scene().createObject("P");
    SceneObject* c = scene().createObject("C", p);
    probe(p, "p");
    probe(c, "c");
    frames(1);
    take();
    p->setActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    // No frame runs before this check, so the callbacks must come from within setActive itself.
    EXPECT_EQ(take(), (std::vector<std::string>{"disable c", "disable p"}));
    p->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"enable p", "enable c"}));
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"update p", "update c", "late p", "late c"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenActivatedAndStartsOnce) {
    SceneObject* o = scene().createObject("O");
    o->setActive(false);
    probe(o, "o");
    frames(2);
    EXPECT_TRUE(take().empty());
    o->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"awake o", "enable o"}));
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"start o", "update o", "late o"}));
    o->setActive(false);
    // Switching on a second time repeats enable but neither awake nor start.
    o->setActive(true);
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"disable o", "enable o", "update o", "late o"}));
}

TEST_F(Lifecycle, DisabledComponentStillAwakesButNeverStarts) {
    SceneObject* o = scene().createDetached("O");
    // Disabled before going live: awake depends on the object being active, while enable, start
    // and update also need the component enabled.
    probe(o, "o")->setEnabled(false);
    scene().goLive({o});
    frames(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"awake o"}));
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameChildrenFirst) {
    SceneObject* p = scene().createObject("P");
    SceneObject* c = scene().createObject("C", p);
    probe(p, "p");
    probe(c, "c");
    frames(1);
    take();
    Component::destroy(p);
    // destroy only queues the object; it still gets the update and late update of the coming
    // frame.
    EXPECT_FALSE(p->destroyed());
    frames(1);
    EXPECT_TRUE(p->destroyed());
    EXPECT_TRUE(c->destroyed());
    EXPECT_EQ(take(), (std::vector<std::string>{"update p", "update c", "late p", "late c", "disable c",
                                                "disable p", "destroy c", "destroy p"}));
    EXPECT_EQ(scene().find("P"), nullptr);
}

TEST_F(Lifecycle, InstantiateCopiesTreeAndRemapsInnerReferences) {
    SceneObject* t = scene().createObject("Tpl");
    SceneObject* inner = scene().createObject("Inner", t);
    inner->setLocalPosition({1, 2, 3});
    probe(t, "tpl");
    frames(1);
    take();
    SceneObject* copy = Component::instantiate(t, Vec3{10, 0, 0}, Quat{});
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, t);
    EXPECT_EQ(copy->childCount(), 1);
    EXPECT_EQ(copy->child(0)->name(), "Inner");
    EXPECT_FLOAT_EQ(copy->child(0)->position().x, 11);
    EXPECT_EQ(copy->getComponent<Probe>()->label, "tpl");
    // Both calls run inside instantiate, and the label is already copied by then, or the lines
    // would lack "tpl".
    EXPECT_EQ(take(), (std::vector<std::string>{"awake tpl", "enable tpl"}));
}

TEST_F(Lifecycle, TransformHierarchy) {
    SceneObject* p = scene().createObject("P");
    SceneObject* c = scene().createObject("C", p);
    p->setPosition({1, 0, 0});
    p->setEulerAngles({0, 90, 0});
    c->setLocalPosition({0, 0, 1});
    // A 90 degree yaw turns the local offset (0, 0, 1) into world (1, 0, 0); added to the parent's
    // (1, 0, 0) this gives x = 2.
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // Unparenting keeps the world pose, so the 90 degrees move into the child's own rotation.
    c->setParent(nullptr);
    EXPECT_NEAR(c->position().x, 2, 1e-5);
    EXPECT_NEAR(c->eulerAngles().y, 90, 1e-3);
}

}  // namespace nr::test
