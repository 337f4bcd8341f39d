/*
 * Checks when each cutscene timeline does its steps, and what happens when one is interrupted,
 * called twice or missing its objects. The Timelines fixture is driven by a table: stage fills a
 * timeline's reference fields through its class information, runTimeline steps the engine 10 ms at
 * a time, and record turns the differences between two snapshots into timed events to compare with
 * the row. The Cutscenes fixture builds single timelines by hand for the cases a table cannot
 * express. Both put the timeline on level 0's cutscene object, which the dialogue switches on once
 * the scene goes live. The static dailogs::i counts hand-overs and outlives a scene, so tests that
 * use several scenes reset it themselves.
 */
#include "StoryScene.h"

#include "platform/kits/PathMover.h"
#include "platform/physics/Rigidbody.h"
#include "story/CutScene1new.h"
#include "story/Cutscene4.h"
#include "story/TowerCam.h"
#include "story/TowerShockScene.h"
#include "story/cutscene112.h"
#include "story/cutscene5.h"
#include "story/cutscene6.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace nr::test {

namespace {

// Resolves "#name" references to the objects the test made, the way a scene file would.
class NameContext : public LoadContext {
  public:
    // Keeps a reference, not a copy: stage creates the context while the map is still empty and
    // adds objects before each load. The map must outlive the context.
    explicit NameContext(const std::map<std::string, SceneObject*>& objects) : objects_(objects) {}
    // Throws, so a field that cannot be loaded ends the test with its message instead of leaving a
    // half-filled timeline.
    [[noreturn]] void fail(const std::string& message) override { throw std::runtime_error(message); }
    void objectRef(const nlohmann::json& v, std::function<void(SceneObject*)> set) override { set(at(v)); }
    // Finds only a component the object already has when the field is loaded. Stage adds path
    // movers after loading, so a field cannot pick one up here.
    void componentRef(const nlohmann::json& v, const ClassInfo& cls,
                      std::function<void(Component*)> set) override {
        set(at(v)->getComponent(cls));
    }
    SceneObject* currentObject() override { return nullptr; }
    void pushPath(const std::string&) override {}
    void popPath() override {}

  private:
    // Drops the leading "#". A name that was never made throws from at().
    SceneObject* at(const nlohmann::json& v) { return objects_.at(v.get<std::string>().substr(1)); }
    const std::map<std::string, SceneObject*>& objects_;
};

// One controller for every object, declaring all the parameters the table's rows look at, so any
// object can be given any of them.
AnimatorController workerController() {
    AnimatorController c;
    c.parameters = {{"state", AnimatorParamType::Int},
                    {"newstate", AnimatorParamType::Int},
                    {"Fall", AnimatorParamType::Bool}};
    c.states.push_back({.name = "idle"});
    return c;
}

// One row: a timeline behaviour, how it starts, the scene it needs and what it does when.
struct TimelineCase {
    const char* cls;
    const char* entry;                 // nullptr: its first frame
    std::vector<std::string> startOn;  // objects active before it starts (the rest start inactive)
    std::vector<std::string> movers;   // objects with a path mover; "" is the cutscene's own (riding)
    // Seconds since the start, and the change spelled as record writes it: "name=value", or "log "
    // and the text of an info line.
    std::vector<std::pair<double, std::string>> events;
};

// These two panels opening together are the hand-over from cutscene to dialogue, with which most
// rows end.
const char* kObjective = "Objective=1";
const char* kChat = "Chat=1";

}  // namespace

class Timelines : public StoryTest {
  protected:
    /// Puts the timeline on level 0's cutscene object with an object for every reference field: lists
    /// get five, named field0..field4; each object carries an animation controller.
    Component* stage(const TimelineCase& c) {
        // Level 0 is the stored level, so the dialogue activates exactly this cutscene on its
        // first frame.
        buildStory(0);
        SceneObject* holder = cutscene(0);
        // Named after the class so that the object's own keys read like "cutscene3.moving".
        holder->setName(c.cls);
        const ClassInfo* cls = Registry::get().find(c.cls);
        if (!cls) throw std::runtime_error(std::string("not registered: ") + c.cls);
        Component* timeline = holder->addComponent(*cls);
        holder->addComponent<Animator>()->controller = workerController();
        // Starts the list afresh for each row; the hand-over panels are watched along with the
        // field objects.
        tracked = {objective, chat};
        std::map<std::string, SceneObject*> byName;
        // Objects start inactive, so that a timeline switching one on shows up as a change.
        auto add = [&](const std::string& name) {
            SceneObject* o = make(name, holder, false);
            o->addComponent<Animator>()->controller = workerController();
            byName[name] = o;
            tracked.push_back(o);
            return o;
        };
        NameContext ctx(byName);
        for (const FieldInfo* f : cls->allFields()) {
            // Fields of other kinds, such as numbers and flags, keep the values the class gives
            // them.
            if (f->kind != FieldKind::Object && f->kind != FieldKind::ComponentRef) continue;
            nlohmann::json value;
            if (f->list) {
                value = nlohmann::json::array();
                // Five entries reach the highest list index in the table, CutSceneCameras4. Any
                // that a timeline leaves alone produce no event.
                for (int k = 0; k < 5; ++k) {
                    add(f->name + std::to_string(k));
                    value.push_back("#" + f->name + std::to_string(k));
                }
            } else {
                add(f->name);
                value = "#" + f->name;
            }
            // Runs after the objects are made, since resolving an unknown name throws.
            f->load(timeline, value, ctx);
        }
        // Needed where a row expects an object to go off, or an animator parameter to change:
        // switching off an inactive object changes nothing, and parameters are read only from
        // running animators.
        for (const std::string& name : c.startOn) byName.at(name)->setActive(true);
        for (const std::string& name : c.movers) {
            SceneObject* o = name.empty() ? holder : byName.at(name);
            auto* m = o->addComponent<PathMover>();
            // A straight path 50 units along z from where the object stands. Only the cutscene's
            // own mover starts by itself, so cutscene3 can be seen stopping it, while the workers'
            // movers wait to be started.
            m->points = {o->localPosition(), o->localPosition() + Vec3{0, 0, 50}};
            m->moveOnStart = name.empty();
        }
        self = holder;
        return timeline;
    }

    /// Everything a timeline can change, as "name=value" with whole-number values.
    std::map<std::string, int> snapshot(Component* timeline) const {
        std::map<std::string, int> s;
        std::vector<SceneObject*> objects = tracked;
        // Added to a copy of the list, so the cutscene object's animator and mover are watched
        // too.
        objects.push_back(self);
        for (SceneObject* o : objects) {
            // The cutscene object's own activation is left out: the dialogue does that, not the
            // timeline.
            if (o != self) s[o->name()] = o->activeSelf();
            // A stopped animator gives no keys. Record takes a missing key as 0, so an object that
            // appears with its parameters at 0 adds no events for them.
            if (auto* a = o->getComponent<Animator>(); a && a->running())
                for (const AnimatorParameter& p : a->controller.parameters)
                    s[o->name() + "." + p.name] =
                        p.type == AnimatorParamType::Bool ? int(a->getBool(p.name)) : a->getInteger(p.name);
            if (auto* m = o->getComponent<PathMover>()) s[o->name() + ".moving"] = m->moving;
            // Present only once a body exists, which is how the falling worker's
            // "workerAnim.body=1" comes about.
            if (o->getComponent<Rigidbody>()) s[o->name() + ".body"] = 1;
        }
        // The timeline's own flags are watched as well, such as "right" of TowerCam.
        for (const FieldInfo* f : timeline->classInfo().allFields())
            if (f->kind == FieldKind::Bool) s[f->name] = f->text(timeline, -1) == "true";
        return s;
    }

    void record(const std::map<std::string, int>& before, const std::map<std::string, int>& after, double t) {
        // Goes through the new keys only. A key that disappears is no event: when worker1 is
        // switched off, "worker1=0" is recorded but nothing for its animator parameters.
        for (auto& [key, value] : after) {
            auto it = before.find(key);
            if ((it == before.end() ? 0 : it->second) != value)
                events.push_back({t, key + "=" + std::to_string(value)});
        }
        // The index moves on past every line, so each is looked at once; only info lines become
        // events.
        for (; logged < console().lines().size(); ++logged)
            if (console().lines()[logged].level == LogLevel::Info)
                events.push_back({t, "log " + console().lines()[logged].text});
    }

    /// Runs the row's timeline for `seconds` in 10 ms frames, recording each change with its time.
    void runTimeline(const TimelineCase& c, double seconds) {
        Component* timeline = stage(c);
        // Taken before the scene goes live, so that what a timeline does on its first frame counts
        // as a change at time 0.
        auto before = snapshot(timeline);
        goLive();
        const double t0 = engine->time().time();
        // Lines logged while the scene went live are not counted.
        logged = console().lines().size();
        if (c.entry) {
            // With an entry point the starting state is taken again, so only what the call itself
            // changes is recorded. The assertion below leaves this function, not the test.
            before = snapshot(timeline);
            ASSERT_TRUE(timeline->callOperation(c.entry)) << c.entry;
        }
        auto now = snapshot(timeline);
        // Changes made at the start itself, before any further frame, get time 0.
        record(before, now, 0);
        while (engine->time().time() - t0 < seconds) {
            frames(1, 0.01);
            auto next = snapshot(timeline);
            record(now, next, engine->time().time() - t0);
            now = std::move(next);
        }
    }

    std::vector<SceneObject*> tracked;
    SceneObject* self = nullptr;
    std::vector<std::pair<double, std::string>> events;
    size_t logged = 0;
};

TEST_F(Timelines, EachTimelineDoesItsStepsAtTheirTimes) {
    // The times are seconds from the first frame or from the entry call. A class with several
    // entry points gets a row for each.
    const TimelineCase cases[] = {
        {"CutScene1new",
         nullptr,
         {"CutSceneCameras4"},
         {},
         {{0, "CutSceneCameras0=1"},
          {10, "CutSceneCameras1=1"},
          {12, "SparkParticle=1"},
          {15, "CutSceneCameras1=0"},
          {18, "CutSceneCameras1=1"},
          {19, "SparkParticle=0"},
          {20, "SparkParticle=1"},
          {23, "CutSceneCameras0=0"},
          {23, "CutSceneCameras1=0"},
          {23, "CutSceneCameras2=1"},
          {28, "CutSceneCameras2=0"},
          {28, "CutSceneCameras3=1"},
          {36, "BlastParticle=1"},
          {38, "fireparticle=1"},
          {38, "BlastParticle=0"},
          {40, "CutSceneCameras3=0"},
          {40, "PoliceCars=1"},
          {50, "log police"},
          {50, "CutSceneCameras4=0"},
          {50, "Police=1"},
          {57, "DoctorMan=1"},
          {59, kObjective},
          {59, kChat}}},
        {"cutscene2", "EnablePannel", {}, {}, {{5, kObjective}, {5, kChat}}},
        {"cutscene2", "enablepilot", {}, {}, {{1, "pilot=1"}}},
        {"cutscene3",
         "StartGame",
         {"billboard", "passanger"},
         {""},
         {{0, "cutscene3.moving=0"},
          {1, "billboard.state=1"},
          {2, "passanger.state=1"},
          {5, kObjective},
          {5, kChat}}},
        {"Cutscene4", "working", {}, {}, {{5, kObjective}, {5, kChat}}},
        {"cutscene5", nullptr, {}, {}, {{8, kObjective}, {8, kChat}}},
        {"cutscene6", nullptr, {}, {}, {{10, kObjective}, {10, kChat}}},
        {"cutscene7", nullptr, {}, {}, {{10, kObjective}, {10, kChat}}},
        {"cutscene8", nullptr, {}, {}, {{7, kObjective}, {7, kChat}}},
        {"cutscene112",
         "Working",
         {"Worker", "Worker1", "Worker2"},
         {"Worker1", "Worker2"},
         {{0, "cutscene112.state=1"},
          {5, "Worker1.newstate=1"},
          {5, "Worker2.newstate=1"},
          {10, "Worker1.moving=1"},
          {10, "Worker2.moving=1"},
          {10, "Worker1.newstate=2"},
          {10, "Worker2.newstate=2"},
          {11.7, "Worker.newstate=1"},
          {14.7, kObjective},
          {14.7, kChat}}},
        {"TowerShockScene",
         nullptr,
         {"workerAnim", "worker1"},
         {},
         {{9, "sparkParticles0=1"},
          {9, "sparkParticles1=1"},
          {9.175, "workerAnim.Fall=1"},
          {9.175, "workerAnim.body=1"},
          {11.235, "workerAnim.Fall=0"},
          {11.235, "worker1=0"},
          {11.235, "worker2=1"},
          {12.235, kObjective},
          {12.235, kChat}}},
        {"TowerCam", nullptr, {"target"}, {}, {{2.2, "right=1"}, {7.9, "right=0"}}},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.entry ? std::string(".") + c.entry : std::string()));
        // Each row gets its own scene, since stage builds the whole story again.
        loadFreshScene();
        events.clear();
        double last = 0;
        for (auto& e : c.events) last = std::max(last, e.first);
        // Two seconds beyond the last expected step, so that a late extra step is caught as
        // unexpected.
        runTimeline(c, last + 2);
        // Each expected step once, within the 10 ms frame in which it falls due; nothing else.
        std::vector<bool> used(events.size());
        for (auto& [t, what] : c.events) {
            bool found = false;
            for (size_t k = 0; k < events.size() && !found; ++k) {
                // Changes are seen at the end of a 10 ms frame, so a step due at 9.175 is recorded
                // at about 9.18. The tolerance is one frame plus a little for rounding. An event
                // serves one expected step only, so doing a step twice fails.
                if (used[k] || events[k].second != what || std::abs(events[k].first - t) > 0.0101) continue;
                used[k] = found = true;
            }
            EXPECT_TRUE(found) << what << " at " << t;
        }
        for (size_t k = 0; k < events.size(); ++k)
            EXPECT_TRUE(used[k]) << "unexpected " << events[k].second << " at " << events[k].first;
        // A row that ends with the chat panel has started one conversation; the others, such as
        // TowerCam, none.
        EXPECT_EQ(dailogs::i, c.events.back().second == kChat ? 1 : 0);
        dailogs::i = 0;
    }
}

class Cutscenes : public StoryTest {
  protected:
    /// Level 0's cutscene object carrying T (not live until goLive).
    template <class T>
    T* onLevel0() {
        // Comes first, because it makes the cutscene objects.
        buildStory(0);
        return cutscene(0)->addComponent<T>();
    }
    SceneObject* actor(const std::string& name, bool active = false) {
        return make(name, cutscene(0), active);
    }

    // The timeline uses indices 0 to 4, so five cameras make it complete and fewer leave the later
    // steps without an object.
    CutScene1new* firstCutscene(int cameras) {
        auto* c = onLevel0<CutScene1new>();
        for (int k = 0; k < cameras; ++k) c->CutSceneCameras.push_back(actor("Cam" + std::to_string(k)));
        c->SparkParticle = actor("Sparks");
        c->BlastParticle = actor("Blast");
        c->fireparticle = actor("Fire");
        c->PoliceCars = actor("PoliceCars");
        c->Police = actor("Police");
        c->DoctorMan = actor("Doctor");
        return c;
    }
};

TEST_F(Cutscenes, OffPanalDuringTheCutsceneEndsItAndTheDialogueNeverOpens) {
    auto* c = onLevel0<cutscene5>();
    goLive();
    // cutscene5 hands over at 8 s. Ending it at 3 s and running to 13 s shows that the hand-over
    // was dropped, not just delayed.
    advance(3);
    dialogue->offPanal();
    advance(10);
    EXPECT_FALSE(cutscene(0)->activeSelf());
    EXPECT_EQ(c->runningCoroutines(), 0);
    EXPECT_FALSE(chatOpen());
    EXPECT_FALSE(objective->activeSelf());
    EXPECT_EQ(dailogs::i, 0);
    // Despite its name, the flag is true while the clock counts down.
    EXPECT_TRUE(TIMER::ispause);
    EXPECT_TRUE(level->levelobjects[0]->activeSelf());
}

TEST_F(Cutscenes, ClosingTheFirstCutsceneAfterItsLastShotCancelsThePoliceAndTheHandOver) {
    CutScene1new* c = firstCutscene(5);
    goLive();
    EXPECT_EQ(CutScene1new::instance, c);
    // Between the police cars at 40 s and the police at 50 s, when the coming step is still
    // waiting.
    advance(45);
    EXPECT_TRUE(c->PoliceCars->activeSelf());
    cutscene(0)->setActive(false);
    EXPECT_FALSE(c->isInvoking("PlayerOn"));
    // Runs to 65 s, past the hand-over at 59 s that would otherwise have come.
    advance(20);
    EXPECT_FALSE(c->Police->activeSelf());
    EXPECT_FALSE(chatOpen());
    EXPECT_FALSE(console().contains("police"));
}

TEST_F(Cutscenes, TimeScaleZeroHoldsEveryCutsceneButTheOnesThatRestoreIt) {
    for (bool restores : {false, true}) {
        SCOPED_TRACE(restores ? "CutScene1new" : "cutscene6");
        loadFreshScene();
        dailogs::i = 0;
        if (restores)
            firstCutscene(5);
        else
            onLevel0<cutscene6>();
        // Set before the scene goes live, so the timeline meets it on its first frame.
        engine->time().setTimeScale(0);
        goLive();
        EXPECT_EQ(engine->time().timeScale(), restores ? 1.0f : 0.0f);
        // Just past CutScene1new's hand-over at 59 s and far past cutscene6's at 10 s, so
        // cutscene6 staying shut is due to the held time.
        advance(60);
        EXPECT_EQ(chatOpen(), restores);
    }
}

TEST_F(Cutscenes, AnEntryPointCalledTwiceHandsOverTwice) {
    auto* c = onLevel0<Cutscene4>();
    goLive();
    c->working();
    advance(1);
    c->working();
    // The calls at 0 s and 1 s each hand over 5 s later. This stops at 5.05 s, after the first and
    // before the second, which falls due at 6 s.
    advance(4.05);
    EXPECT_EQ(dailogs::i, 1);
    advance(1);
    EXPECT_EQ(dailogs::i, 2);
}

TEST_F(Cutscenes, MissingObjectsAndListEntriesAreReportedAndOnlyTheirStepsSkipped) {
    // Three cameras, so the steps for indices 3 and 4 have nothing to act on while the rest must
    // still run to the end.
    CutScene1new* c = firstCutscene(3);
    c->DoctorMan = nullptr;
    goLive();
    advance(60);
    EXPECT_TRUE(c->Police->activeSelf());
    EXPECT_TRUE(chatOpen());
    for (const char* part :
         {"CutScene1new on 'Cutscenes/Cutscene0': CutSceneCameras[3] is past the list (3 elements)",
          "CutSceneCameras[4] is past the list", "DoctorMan is not set"})
        EXPECT_TRUE(consoleHas(part)) << part;

    loadFreshScene();
    dailogs::i = 0;
    auto* w = onLevel0<cutscene112>();
    w->Worker = actor("W", true);    // no animation controller
    w->Worker1 = actor("W1", true);  // no path mover either
    w->Worker2 = nullptr;
    // The cutscene's own animator is complete enough for its first step, so the reports looked for
    // below concern the workers.
    cutscene(0)->addComponent<Animator>()->controller.parameters = {{"state", AnimatorParamType::Int}};
    goLive();
    w->Working();
    // Just past this timeline's hand-over at 14.7 s: the missing parts must not hold it back.
    advance(15);
    EXPECT_TRUE(chatOpen());
    for (const char* part : {"Worker ('Cutscenes/Cutscene0/W') has no animation controller",
                             "Worker1 ('Cutscenes/Cutscene0/W1') has no path mover", "Worker2 is not set"})
        EXPECT_TRUE(consoleHas(part)) << part;
}

TEST_F(Cutscenes, HandOverWithoutTheDialogueOrTheLevelManagerOnlyReportsIt) {
    // The story is not built here, so there is neither a level manager nor a dialogue to hand over
    // to.
    auto* c = scene().createObject("Lonely")->addComponent<Cutscene4>();
    c->working();
    // Past the 5 s after which the hand-over is tried.
    advance(6);
    EXPECT_TRUE(consoleHas("Cutscene4 on 'Lonely': Vok52MyGameManager.ins is not set"));
    EXPECT_TRUE(consoleHas("Cutscene4 on 'Lonely': dailogs.instance is not set"));
}

}  // namespace nr::test
