#pragma once
// The window of `nightrescue scenario --window`: one window for the whole run, in which every frame of
// every file is drawn as it is played (at the scenario's fixed frame time, as fast as it goes, without
// vsync). The player's keys and mouse do not reach the game: the scenario alone plays it. The focus
// pause is off, so a run in the background plays exactly as a headless one.

#include "platform/scenario/Scenario.h"

#include <memory>
#include <string>

namespace nr {

class AudioMixer;
class Engine;
class Renderer;
class SdlAudioOutput;
class Window;

class ScenarioView {
  public:
    ScenarioView();
    ~ScenarioView();
    ScenarioView(const ScenarioView&) = delete;
    ScenarioView& operator=(const ScenarioView&) = delete;

    /// The runner's hooks, bound to a view that lives as long as any of them.
    static ScenarioWindow hooks();

    /// Opens the window at the first file (or reuses it) and starts drawing this engine's frames.
    void attach(Engine& engine);
    /// Saves a screenshot still waiting for its frame, then stops drawing this engine.
    void detach(Engine& engine);
    /// The next drawn frame goes to `file` as PNG; false when there is no window or no way to write it.
    bool screenshot(Engine& engine, const std::string& file, std::string& error);
    /// Sizes the window (screen points), as a player dragging its edge would.
    bool resize(Engine& engine, int width, int height, std::string& error);

  private:
    void draw(Engine& engine);
    void saveShot();

    std::unique_ptr<AudioMixer> mixer_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SdlAudioOutput> output_;
    std::unique_ptr<Renderer> renderer_;
    bool windowFailed_ = false;
    bool audioTried_ = false;
    uint32_t audioGroup_ = 0;
    std::string pendingShot_;
};

}  // namespace nr
