#pragma once
// The rescue chain's zones. The same behaviour sits on every zone object and takes its role from the
// object's name: "Cube3" picks the patient up, "CAR" boards the vehicle, "Cube1" parks it, "Cube2" is the
// destination. Zones react to what enters, stays in or leaves them, fill the one shared progress ring,
// and hand control between the robot and the vehicle through the level manager.

#include "platform/scene/Component.h"

namespace nr {

class Image;
class Vok52MyGameManager;

class TriggerManager : public Behaviour {
  public:
    /// Parking zone: 0 until its first completed parking, then 2.
    int counter = 0;
    /// Parking zone: the vehicle is in it.
    bool checking = false;
    /// Boarding zone: 1 once used (always, for the story levels).
    int roboDrivingCheck = 0;
    /// Destination zone: the vehicle is in it.
    bool isGameOver = false;
    /// Destination zone: wins it asked for.
    int successCheck = 0;

    /// The ring fills at this rate per second of game time, so a full ring takes 2 s.
    static constexpr float kRingFillRate = 0.5f;
    /// From an entry to its hand-over step.
    static constexpr float kHandOverDelay = 2.5f;
    /// How long the fade panel stays up after it is shown.
    static constexpr float kFadeSeconds = 5;
    /// Levels up to this index board with the patient on every use of the boarding zone.
    static constexpr int kLastStoryLevel = 9;

    void update() override;
    void onTriggerEnter(Collider* other) override;
    void onTriggerStay(Collider* other) override;
    void onTriggerExit(Collider* other) override;

    /// The patient is picked up: shows it on the stretcher and the next zones.
    void RoboPick();
    /// Boards the vehicle with the patient.
    void AnimalInCar();
    /// Boards the vehicle without the patient (first use of the boarding zone above the story levels).
    void CTR();
    /// Puts the robot back at the level's "Robot Position" after parking.
    void CarToRobot();
    /// Clears the fade and releases the vehicle.
    void Fading();
    /// Asks the flow manager for the win.
    void GameComplete();

  private:
    enum class Role { Other, PickUp, Boarding, Parking, Destination };
    Role role() const;
    /// The level manager, or nullptr after one console error.
    Vok52MyGameManager* manager() const;
    /// Child `index` of the level being played, or nullptr after one console error.
    SceneObject* levelChild(Vok52MyGameManager& m, int index) const;
    void holdVehicle(bool hold);
    void fade();
    void showRing(bool shown);
    void fillRing(Image& ring);

    bool ringReported_ = false;  // the per-frame step names a missing ring once, not every frame
};

}  // namespace nr
