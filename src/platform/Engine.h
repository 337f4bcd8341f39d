#pragma once
// The engine: one per run of the game (a scenario file is one run). It owns time, the scheduler of
// delayed calls and routines, the scene manager and the services, and runs the frame.
//
// One frame, in this order and nowhere else (tests/platform/test_frame_order.cpp records it). Every
// phase runs the components of the objects that survive scene loads first, then the active scene's.
//   1. input           every contact the window handed over since the last frame, and the pointer,
//                      reach the widget the canvas hit test finds under them: a button's press,
//                      release and click, with the bindings and listeners they run, happen here, and an
//                      on-screen stick feeds its axes; the rest turns the view. Then every source's
//                      values of this frame are combined into axes, buttons and keys. (The window's
//                      keyboard and gamepad move and press the focus just before the frame; a
//                      scenario's commands run between frames.)
//   2. time            scaled and unscaled time and the frame count advance; the number of physics
//                      steps due is known
//   3. joins           components that started running since the last frame join the phase lists;
//                      their start steps run (class order, then scene order)
//   4. physics steps   for each due fixed step: fixedUpdate of running components, one step of the
//                      active scene's world only, then its trigger enter/stay/leave and collision
//                      events. The surviving objects' colliders stay in the world of the scene they
//                      came from while it lasts; after it they take part in no physics.
//   5. update          per-frame steps
//   6. delayed calls   every call that is due, in due-time order
//   7. routines        every waiting routine whose wait is over
//   8. late update     late steps
//   9. GUI and draw    onGUI steps record the immediate-mode GUI; then the window draws the frame,
//                      that GUI included (drawHook; nothing headless)
//  10. end of frame    destroys that are due run (onDisable, onDestroy); what was destroyed in an
//                      earlier frame is freed, once the physics world stepped since if it had physics
//                      (every registered reference to it nulled first, see reclaim()); background loads
//                      advance within their time budget, and one that is built and allowed to activate
//                      replaces the scene (the old one's disable and destroy steps, then the new one's
//                      creation and enable steps); last, a scene asked for at once during the frame
//                      replaces whatever is active. Start steps of a new scene run in the next frame.

#include "platform/math/SplitMix64.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nr {

class Scene;
class SceneObject;
class Component;
class SceneManager;
class SettingsStore;
class Analytics;
class Advert;
class Application;
class Input;
class Gui;
class Audio;
class Gone;

struct EngineOptions {
    std::string contentDir;  // the content/ folder
    std::string dataDir;     // resolved data directory (empty: no persistent services)
    bool headless = true;
    bool mute = false;
    uint32_t seed = 1;
};

class Engine {
  public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    using StartStep = void (*)(Engine&);
    /// A step of the game's that every new engine runs at the end of its construction, once its services
    /// exist (the player's settings are applied this way at each start). Registered at static
    /// initialisation; steps run in the order they were added.
    static void addStartStep(StartStep step);

    /// The engine of this run; behaviours reach every service through it.
    static Engine& current() { return *current_; }
    static bool exists() { return current_ != nullptr; }

    const EngineOptions& options() const { return options_; }
    Time& time() { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneManager& scenes() { return *scenes_; }
    /// The active scene (never null once a scene has been loaded; an empty scene before that).
    Scene& scene();
    /// The scene holding objects that survive scene loads.
    Scene& persistentScene() { return *persistent_; }

    SettingsStore& settings();
    Analytics& analytics();
    Advert& advert();
    Application& application();
    Input& input();
    Gui& gui();
    Audio& audio();

    /// Runs one frame of `realDt` seconds of unscaled time.
    void frame(double realDt);
    /// Called after the GUI is recorded and before the end of frame by a window that draws; none headless.
    std::function<void()> drawHook;

    /// Queues a destroy for the end of the frame (or after `delay` seconds of game time).
    void destroyLater(SceneObject* obj, float delay);
    void destroyLater(Component* c, float delay);
    /// Marks an object to survive scene loads.
    void keepAcrossLoads(SceneObject* root);
    /// Destroyed objects and components not freed yet (tests, benchmarks).
    size_t awaitingReclaim() const { return graveyard_.size(); }

    /// Deterministic random numbers (seeded by --seed).
    uint32_t randomU32();
    /// Uniform in [lo, hi).
    float randomRange(float lo, float hi);
    /// Uniform integer in [lo, hi) (hi exclusive), lo when hi <= lo.
    int randomRange(int lo, int hi);

    // --- engine internals -----------------------------------------------------------------------
    void setServices(std::unique_ptr<SettingsStore> s, std::unique_ptr<Analytics> a,
                     std::unique_ptr<Advert> ad);
    void replaceActiveScene(std::unique_ptr<Scene> next);
    void queueStart(Component* c) { starts_.push_back(c); }
    void runStarts();
    void flushDestroys();

  private:
    void runPhase(Scene& s, int phase);
    template <void (Component::*Step)()>
    static void runList(std::vector<Component*>& list);
    void destroyNow(SceneObject* obj);
    void destroyNow(Component* c);
    void bury(void* what, bool object, bool physics);
    void reclaim();
    void letGo(const Gone& gone, bool calls);

    EngineOptions options_;
    Time time_;
    Scheduler scheduler_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Advert> advert_;
    std::unique_ptr<Application> application_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Gui> gui_;
    std::unique_ptr<Audio> audio_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<Component*> starts_;
    // Destroyed, not freed yet: with the frame and the physics step count of the destruction.
    struct Dead {
        void* what;
        bool object;
        bool physics;  // had colliders or bodies: the physics world lets go at its next step
        int64_t frame;
        int64_t steps;
    };
    std::vector<Dead> graveyard_;
    int64_t frames_ = 0;
    int64_t physicsSteps_ = 0;
    SplitMix64 rng_;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;
};

/// Shorthands for behaviours.
inline Engine& engine() {
    return Engine::current();
}
inline Time& gameTime() {
    return Engine::current().time();
}

}  // namespace nr
