#pragma once
// The autopilot: plays a story level as a player would, through the same controls. Each frame it looks
// at what a player sees — the buttons and titles on the screen, the clock, the mini-map with the player
// at its centre and its objective markers, the roads and what stands in the way — and answers with the
// stick, the run and brake buttons and presses of on-screen buttons (GO!, FLY, MOVE, SKIP when asked).
// It never moves anything itself and never reads the mission's own state.
//
// It lives on an object that survives scene loads, so it plays on through a restart or the next level;
// what it has seen of a level is forgotten when a new scene starts. When the win panel or a losing panel
// shows, it lets go of everything and records the result.

#include "demo/Pilot.h"
#include "demo/RoadDriver.h"
#include "demo/Walker.h"
#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

#include <string>
#include <vector>

namespace nr {

class Button;
class MiniMap;
class RoadGridGenerator;
class Text;

class Autopilot : public Component {
  public:
    /// Presses SKIP as soon as a cutscene starts (true), or watches it and reads the line (false).
    bool skipCutscenes = false;
    /// Seconds it waits, once the line has been typed, before it presses GO! (reading time).
    float readingTime = 1;
    /// Writes once a second to the console what it does, where, and where it heads.
    bool trace = false;

    // readable
    /// What it is doing: "waiting", "reading", "walking", "driving", "flying", "won", "lost".
    std::string state = "waiting";
    bool won = false;
    bool lost = false;
    /// Seconds on the clock when play began and when the result showed (-1: not seen).
    int allowance = -1;
    int timeLeft = -1;
    /// Game seconds from the first moment of play to the result.
    float playTime = 0;

    void awake() override;
    void onDestroy() override;
    void update() override;

  private:
    struct Screen;
    void newScene();
    void letGo();
    void finish(bool win, const Screen& screen);
    bool press(Button* b);
    void hold(Button* b, bool down);
    void walk(SceneObject& body, Vec3 goal, float dt);
    void drive(SceneObject& vehicle, Vec3 goal, float dt, const Screen& screen);
    void fly(SceneObject& craft, Vec3 goal, float dt, const Screen& screen);

    Input::SourceId source_ = -1;
    uint64_t sceneSerial_ = 0;
    bool playing_ = false;
    double playStart_ = 0;
    double lastTrace_ = -1;
    float lineShownFor_ = 0;
    // What it found in the level: the level may destroy any of it while it plays.
    Weak<Button> held_;
    std::vector<Weak<Text>> texts_;
    std::vector<Weak<Button>> buttons_;
    std::vector<Weak<MiniMap>> maps_;
    std::vector<Weak<SceneObject>> views_;  // the cameras tagged "MainCamera": the player's view
    Weak<const RoadGridGenerator> roads_;
    CityGrid grid_;
    Walker walker_;
    RoadDriver driver_;
    Pilot pilot_;
    Weak<SceneObject> lastBody_;
};

}  // namespace nr
