#pragma once
// The robot's player object in all its forms: one object carrying a model, a shape and a movement kit per
// form (each described by a RoboForm on its model), which shows and drives as the form it is named for.
// The transformation controller tells it the form as it puts the player back; the rig then renames the
// object, shows that form's model and on-screen controls, switches its shape and kit (walking, driving or
// flying), points the camera at it the way the form wants and moves the rocket nozzle to the form's.
// While the controller holds the player still (its body kinematic), the rig holds walking and flying too.

#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

#include <string>
#include <vector>

namespace nr {

class FollowCamera;
class OrbitCamera;
class RoboForm;
class Rigidbody;
class ThirdPersonController;

class FormRig : public Behaviour {
  public:
    /// Every form the object can take.
    std::vector<RoboForm*> forms;
    /// The object's child "rocketnozzle", moved to the form's nozzle.
    SceneObject* nozzle = nullptr;
    /// The body the vehicle and aircraft forms move with (off while walking).
    Rigidbody* body = nullptr;
    /// The robot's walking.
    ThirdPersonController* walker = nullptr;
    /// The camera rig's two cameras: orbiting the robot, following everything else.
    OrbitCamera* orbit = nullptr;
    FollowCamera* follow = nullptr;
    /// Held, the aircraft speed up (right trigger, Shift, the on-screen thrust button) or slow down.
    std::string throttleButton = "Forward";
    std::string brakeButton = "Brake";

    /// The form taken now (nullptr before the first).
    RoboForm* current() const { return current_; }

    void start() override;
    void update() override;

    /// Takes the form `form`: true when the object has it (else one console error and nothing changes).
    bool ShowForm(std::string form);

  private:
    RoboForm* find(const std::string& form) const;
    void switchKit(RoboForm& f, bool on);
    void placeNozzle(const RoboForm& f);
    void aimCamera(const RoboForm& f);
    void fly(RoboForm& f, bool held);

    Weak<RoboForm> current_;  // a form may be destroyed alone
};

}  // namespace nr
