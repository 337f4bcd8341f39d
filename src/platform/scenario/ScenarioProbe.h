#pragma once
// A behaviour that the scenario runner's own scenarios put in their test scene: it has a field of every
// kind, an operation for every kind of argument, shared fields, and it reports what input, time and
// the immediate-mode GUI did to it, so each scenario command can be seen to work.

#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

#include <string>
#include <vector>

namespace nr {

class Text;

class ScenarioProbe : public Behaviour {
  public:
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    std::vector<int> numbers;
    std::vector<SceneObject*> targets;
    SceneObject* target = nullptr;
    Text* display = nullptr;
    bool showGui = false;

    // What the probe saw, for checks.
    float elapsed = 0;  // game seconds of its update steps
    float steer = 0;    // "Horizontal" in the last frame
    float dragged = 0;  // sum of "Mouse X" over all frames
    bool fire = false;  // "Fire2" held in the last frame (a hold button feeds it)
    int escapes = 0;    // frames in which Escape went down
    int frames = 0;     // update steps run

    static inline int sharedCount = 0;
    static inline bool sharedFlag = false;

    void update() override;
    void onGUI() override;

    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void Scale(float f) { speed *= f; }
    void SetFlag(bool b) { flag = b; }
    /// Shows the text in `display`, keeps it in `label` and writes "probe: TEXT" to the console.
    void Say(std::string text);
    void Point(SceneObject* o) { target = o; }
    void Show(Text* t) { display = t; }
    void Send(std::string event);
    void KeepAlive();
    void Pause();
    /// Asks for a scene change at the end of the frame.
    void Load(std::string scene);
    /// Bumps `count` after one second of game time.
    Routine Later();
};

}  // namespace nr
