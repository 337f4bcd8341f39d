#pragma once
// The mission scene's level manager: sets up the chosen level with the chosen robot and vehicle, hands
// control from the robot to the vehicle, and plays the timed ambulance sequence of level 0. Other
// behaviours of the scene reach the player's objects through it (`ins`).

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class Animator;
class Image;

class Vok52MyGameManager : public Behaviour {
  public:
    /// The manager of the mission scene created last.
    inline static Vok52MyGameManager* ins = nullptr;

    std::vector<SceneObject*> robots_player;
    std::vector<SceneObject*> Ambulance_Car;
    SceneObject* objectivePanel = nullptr;
    /// 0: the controlled robot (set at level start), 1: camera rig, 2: on-foot HUD hidden by the result
    /// panels, 3: hidden at the end of the ambulance sequence.
    std::vector<SceneObject*> robot;
    /// 0: the vehicle, 1 and 2: shown only while the vehicle is driven.
    std::vector<SceneObject*> dVC;
    Image* parkingImage = nullptr;
    int currentLevel = 0;
    SceneObject* activePlayer = nullptr;
    std::vector<SceneObject*> levels;
    std::vector<SceneObject*> levelobjects;
    SceneObject* PickUpCarCollider = nullptr;
    SceneObject* backgroundcollider = nullptr;
    SceneObject* fadePnnel = nullptr;
    SceneObject* miniMap = nullptr;
    Animator* ambulance_anim = nullptr;

    /// Levels up to this index start on foot at "Robot Position"; later ones use the second layout.
    static constexpr int kLastFirstLayoutLevel = 9;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void CameraSwitching();
    void CameraSwitchingtoTrailCam();
    void PickAnimalsByRobot();
    void PickAnimalsByCar();
    void ControllSwitchToDvc();
    void am_anim();
    void wait12();
    void wait();
    void again();

    /// The level object being played, or nullptr (with a console error) when the list lacks it.
    SceneObject* currentLevelObject() const;
    /// Points the mini-map at `target`.
    void followOnMiniMap(SceneObject* target);

  private:
    void placeAt(SceneObject* what, std::string_view whatField, SceneObject* where);
    void switchCameras(bool orbit);

    int robotIndex_ = -1;  // Robot_Selected.c_no brought into robots_player at creation
};

}  // namespace nr
