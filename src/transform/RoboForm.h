#pragma once
// One form of the robot's player object, on that form's model: the parts of the player object that
// make it walk, drive or fly as this form, and how it is seen and controlled. The player object's
// FormRig reads it when the form is taken; the table of differences between the seven forms lives in
// the scene as these fields.

#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Collider;
class FlightSystem;
class VehicleController;

class RoboForm : public Behaviour {
  public:
    /// The form's name ("robot", "car", "truck", "leopard", "bike", "plane", "helicopter").
    std::string form;
    /// The solid shape on the player object while this form is taken (the robot's character controller,
    /// a vehicle's box).
    Collider* hull = nullptr;
    /// Set for the forms that drive; its driver control is on while the form is taken.
    VehicleController* vehicle = nullptr;
    /// Set for the forms that fly.
    FlightSystem* flight = nullptr;
    /// Kilograms of the player object's body in this form.
    float mass = 1500;
    /// Where shots leave and in which direction, inside the model.
    SceneObject* nozzle = nullptr;
    /// On-screen controls shown only in this form.
    std::vector<SceneObject*> controls;
    /// The follow camera's place behind and above the form (the robot uses the orbit camera instead).
    float cameraDistance = 8;
    float cameraHeight = 3;
    float lookHeight = 1.2f;
    /// Aircraft: forward speed with nothing held, and what the throttle adds (metres per second).
    float cruiseSpeed = 0;
    float throttleSpeed = 0;

    /// The form walks on its own feet (its hull is a character controller).
    bool walks() const;
};

}  // namespace nr
