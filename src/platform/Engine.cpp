#include "platform/Engine.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Weak.h"
#include "platform/services/Advert.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Gui.h"

#include <algorithm>

namespace nr {

namespace {
enum { kUpdate = 0, kLate = 1, kFixed = 2, kGui = 3 };

std::vector<Engine::StartStep>& startSteps() {
    static std::vector<Engine::StartStep> steps;
    return steps;
}
}  // namespace

void Engine::addStartStep(StartStep step) {
    if (step) startSteps().push_back(step);
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), scheduler_(time_) {
    previous_ = current_;
    current_ = this;
    rng_ = SplitMix64(0x9E3779B97F4A7C15ull ^ (uint64_t(options_.seed) * 0xBF58476D1CE4E5B9ull));
    if (options_.dataDir.empty()) {
        settings_ = std::make_unique<SettingsStore>(SettingsStore::openInMemory());
    } else {
        settings_ = std::make_unique<SettingsStore>(options_.dataDir);
    }
    analytics_ = std::make_unique<Analytics>(options_.dataDir);
    advert_ = options_.contentDir.empty() ? std::make_unique<Advert>()
                                          : std::make_unique<Advert>(options_.contentDir);
    application_ = std::make_unique<Application>();
    input_ = std::make_unique<Input>(*this);
    gui_ = std::make_unique<Gui>();
    audio_ = std::make_unique<Audio>(options_.mute);
    scene_ = std::make_unique<Scene>(*this, "", -1);
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    scenes_ = std::make_unique<SceneManager>(*this);
    if (!options_.contentDir.empty()) scenes_->loadBuildList(options_.contentDir);
    for (StartStep step : startSteps()) step(*this);
}

Engine::~Engine() {
    // Scenes tear down first (their steps may still schedule calls); then the scheduler forgets them.
    scene_->teardown();
    persistent_->teardown();
    scheduler_.forgetScene(*scene_);
    scheduler_.forgetScene(*persistent_);
    scheduler_.clear();
    scenes_.reset();
    scene_.reset();
    persistent_.reset();
    current_ = previous_;
}

Scene& Engine::scene() {
    return *scene_;
}
SettingsStore& Engine::settings() {
    return *settings_;
}
Analytics& Engine::analytics() {
    return *analytics_;
}
Advert& Engine::advert() {
    return *advert_;
}
Application& Engine::application() {
    return *application_;
}
Input& Engine::input() {
    return *input_;
}
Gui& Engine::gui() {
    return *gui_;
}
Audio& Engine::audio() {
    return *audio_;
}

void Engine::setServices(std::unique_ptr<SettingsStore> s, std::unique_ptr<Analytics> a,
                         std::unique_ptr<Advert> ad) {
    if (s) settings_ = std::move(s);
    if (a) analytics_ = std::move(a);
    if (ad) advert_ = std::move(ad);
}

void Engine::replaceActiveScene(std::unique_ptr<Scene> next) {
    // Objects of the old scene may be destroyed this frame or already: drop what is queued for them.
    Scene* old = scene_.get();
    auto inOld = [old](SceneObject* o) { return o->scene() == old; };
    destroyObjects_.erase(std::remove_if(destroyObjects_.begin(), destroyObjects_.end(), inOld),
                          destroyObjects_.end());
    destroyComponents_.erase(std::remove_if(destroyComponents_.begin(), destroyComponents_.end(),
                                            [&](Component* c) { return inOld(c->object()); }),
                             destroyComponents_.end());
    starts_.erase(
        std::remove_if(starts_.begin(), starts_.end(), [&](Component* c) { return inOld(c->object()); }),
        starts_.end());
    // Teardown first: its disable and destroy steps may still schedule calls, which must be forgotten too.
    old->teardown();
    scheduler_.forgetScene(*old);
    std::erase_if(graveyard_, [&](const Dead& d) {
        return inOld(d.object ? static_cast<SceneObject*>(d.what)
                              : static_cast<Component*>(d.what)->object());
    });
    // What survives the load lets go of the old scene; the scene itself nulls the Weak pointers into it.
    GoneScene gone(*old);
    persistent_->forgetReferences(gone);
    input_->forget(gone);
    scene_ = std::move(next);
}

void Engine::keepAcrossLoads(SceneObject* root) {
    if (!root || root->persistent() || root->destroyed()) return;
    while (root->parent()) root = root->parent();
    if (root->scene() == persistent_.get()) return;
    // Only the active scene's world steps: the surviving colliders stay in their scene's world while it
    // lasts and take part in no physics after it.
    if (!root->getComponentsInChildren<Collider>(true).empty())
        logWarning(
            "'{}' survives scene loads with colliders: once its scene ends they take part in no physics",
            root->path());
    root->scene()->release(root, *persistent_);
}

void Engine::destroyLater(SceneObject* obj, float delay) {
    if (obj->destroyed()) return;
    if (delay > 0)
        scheduler_.scheduleDestroy(obj, true, delay);
    else
        destroyObjects_.push_back(obj);
}

void Engine::destroyLater(Component* c, float delay) {
    if (c->destroyed()) return;
    if (delay > 0) {
        scheduler_.scheduleDestroy(c, false, delay);
    } else {
        c->destroyQueued_ = true;
        destroyComponents_.push_back(c);
    }
}

void Engine::destroyNow(SceneObject* obj) {
    if (obj->destroyed()) return;
    std::vector<SceneObject*> sub;
    obj->collectSubtree(sub);
    // Disable children before parents; then destroy steps; then unhook from the tree.
    for (auto it = sub.rbegin(); it != sub.rend(); ++it)
        for (auto& c : (*it)->components_) {
            if (c->running_) {
                c->running_ = false;
                (*it)->scene_->componentStopped(c.get());
                c->onDisable();
            }
        }
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
        SceneObject* o = *it;
        if (o->destroyed_) continue;
        bool physics = false;
        for (auto& c : o->components_) {
            physics = physics || dynamic_cast<Collider*>(c.get()) || dynamic_cast<Rigidbody*>(c.get());
            if (c->destroyed_) continue;
            scheduler_.stopAllRoutines(c.get());
            scheduler_.cancel(c.get(), nullptr);
            c->destroyed_ = true;
            if (c->awoken_) c->onDestroy();
        }
        o->activeInHierarchy_ = false;
        o->destroyed_ = true;
        bury(o, true, physics);
    }
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), obj));
        obj->parent_ = nullptr;
    } else {
        obj->scene_->detachRoot(obj);
    }
}

void Engine::destroyNow(Component* c) {
    if (c->destroyed_) return;
    if (c->running_) {
        c->running_ = false;
        c->object_->scene_->componentStopped(c);
        c->onDisable();
    }
    scheduler_.stopAllRoutines(c);
    scheduler_.cancel(c, nullptr);
    c->destroyed_ = true;
    if (c->awoken_) c->onDestroy();
    bury(c, false, dynamic_cast<Collider*>(c) || dynamic_cast<Rigidbody*>(c));
}

void Engine::bury(void* what, bool object, bool physics) {
    graveyard_.push_back({what, object, physics, frames_, physicsSteps_});
}

// Frees what was destroyed in an earlier frame (and, when it had physics, before the last physics step,
// so that the world delivered its trigger leaves and flushed its queues). Every holder the engine knows
// lets go first: registered reference fields of every component are nulled, so `ref && !ref->destroyed()`
// keeps working; Weak pointers turn null; the scheduler, the start and destroy queues, input and the
// physics worlds drop it.
void Engine::reclaim() {
    std::vector<SceneObject*> objects;
    std::vector<Component*> components;
    size_t kept = 0;
    for (const Dead& d : graveyard_) {
        if (d.frame >= frames_ || (d.physics && d.steps >= physicsSteps_)) {
            graveyard_[kept++] = d;
        } else if (d.object) {
            objects.push_back(static_cast<SceneObject*>(d.what));
        } else {
            components.push_back(static_cast<Component*>(d.what));
        }
    }
    graveyard_.resize(kept);
    if (objects.empty() && components.empty()) return;
    // Cancelled calls wait in the scheduler's queue until their time: look there only when one may be.
    auto hadCalls = [](const Component* c) { return c->extras_ && !c->extras_->pendingOps.empty(); };
    bool calls = std::any_of(components.begin(), components.end(), hadCalls);
    for (const SceneObject* o : objects)
        for (const auto& c : o->components_) calls = calls || hadCalls(c.get());
    GoneBatch gone(objects, components);
    letGo(gone, calls);
    // Sorted by scene before anything is freed: a freed object cannot be asked which scene it was in.
    Scene* scenes[2] = {persistent_.get(), scene_.get()};
    std::vector<SceneObject*> objs[2];
    std::vector<Component*> comps[2];
    for (SceneObject* o : objects) objs[o->scene() == scenes[0] ? 0 : 1].push_back(o);
    for (Component* c : components) comps[c->object()->scene() == scenes[0] ? 0 : 1].push_back(c);
    for (int i = 0; i < 2; ++i)
        if (!objs[i].empty() || !comps[i].empty()) scenes[i]->free(gone, objs[i], comps[i]);
}

void Engine::letGo(const Gone& gone, bool calls) {
    auto goes = [&gone](const auto* p) { return gone.has(p); };
    for (Scene* s : {persistent_.get(), scene_.get()}) s->forgetReferences(gone);
    WeakBase::forget(gone);
    scheduler_.forget(gone, calls);
    std::erase_if(starts_, goes);
    std::erase_if(destroyComponents_, goes);
    std::erase_if(destroyObjects_, goes);
    input_->forget(gone);
    for (Scene* s : {persistent_.get(), scene_.get()})
        if (s->physics()) s->physics()->forget(gone);
}

void Engine::flushDestroys() {
    for (auto& d : scheduler_.takeDueDestroys()) {
        if (d.isObject)
            destroyObjects_.push_back(static_cast<SceneObject*>(d.what));
        else
            destroyComponents_.push_back(static_cast<Component*>(d.what));
    }
    // Destroy steps may queue more destroys: loop until nothing is left, within reason.
    for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) destroyNow(c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (SceneObject* o : objs) destroyNow(o);
    }
    scene_->compactPhaseLists();
    persistent_->compactPhaseLists();
    reclaim();
}

void Engine::runStarts() {
    for (int round = 0; round < 16 && !starts_.empty(); ++round) {
        std::vector<Component*> batch = std::move(starts_);
        starts_.clear();
        std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            int oa = a->classInfo().order, ob = b->classInfo().order;
            return oa != ob ? oa < ob : a->sequence() < b->sequence();
        });
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_) continue;
            if (!c->running_) continue;  // queued again when it next starts running
            c->started_ = true;
            c->start();
        }
    }
}

template <void (Component::*Step)()>
void Engine::runList(std::vector<Component*>& list) {
    // Index loop over the entries present now: joins wait for the next frame.
    const size_t n = list.size();
    Component* const* items = list.data();
    for (size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (c->running_ && c->started_) (c->*Step)();
        items = list.data();  // a step may not grow this list, but stay correct if it ever does
    }
}

void Engine::runPhase(Scene& s, int phase) {
    auto& list = s.phaseList(phase);
    if (list.empty()) return;
    switch (phase) {
        case kUpdate:
            runList<&Component::update>(list);
            break;
        case kLate:
            runList<&Component::lateUpdate>(list);
            break;
        case kFixed:
            runList<&Component::fixedUpdate>(list);
            break;
        case kGui:
            runList<&Component::onGUI>(list);
            break;
    }
}

void Engine::frame(double realDt) {
    ++frames_;
    input_->beginFrame(realDt);
    const int steps = time_.beginFrame(realDt);

    Scene* scenes[2] = {persistent_.get(), scene_.get()};
    for (Scene* s : scenes) s->mergePhaseLists();
    runStarts();

    for (int i = 0; i < steps; ++i) {
        for (Scene* s : scenes) runPhase(*s, kFixed);
        scene_->physics()->step(time_.fixedDeltaTime());
        ++physicsSteps_;
        time_.completeFixedStep();
        scene_->physics()->dispatchEvents();
    }

    for (Scene* s : scenes) runPhase(*s, kUpdate);
    scheduler_.runDueCalls();
    scheduler_.runDueRoutines();
    for (Scene* s : scenes) runPhase(*s, kLate);

    gui_->beginFrame();
    for (Scene* s : scenes) runPhase(*s, kGui);
    gui_->endFrame();
    if (drawHook) drawHook();

    flushDestroys();
    scenes_->endOfFrame();
}

uint32_t Engine::randomU32() {
    return rng_.nextU32();
}

float Engine::randomRange(float lo, float hi) {
    return lo + (hi - lo) * float(randomU32() >> 8) * (1.0f / 16777216.0f);
}

int Engine::randomRange(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + int(randomU32() % uint32_t(hi - lo));
}

}  // namespace nr
