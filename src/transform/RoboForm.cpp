/*
 * Exposes one form's settings to the scene and derives from its hull whether the form walks.
 */
#include "transform/RoboForm.h"

#include "platform/kits/FlightSystem.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

bool RoboForm::walks() const {
    // The hull's type decides, so no separate flag has to be kept in step. A null hull casts to
    // null and counts as not walking, which makes FormRig enable the body and the follow camera.
    return dynamic_cast<const CharacterController*>(hull) != nullptr;
}

}  // namespace nr

using nr::RoboForm;

NR_REGISTER(RoboForm, c) {
    c.field("form", &RoboForm::form);
    c.field("hull", &RoboForm::hull);
    c.field("vehicle", &RoboForm::vehicle);
    c.field("flight", &RoboForm::flight);
    c.field("mass", &RoboForm::mass);
    c.field("nozzle", &RoboForm::nozzle);
    c.field("controls", &RoboForm::controls);
    c.field("cameraDistance", &RoboForm::cameraDistance);
    c.field("cameraHeight", &RoboForm::cameraHeight);
    c.field("lookHeight", &RoboForm::lookHeight);
    c.field("cruiseSpeed", &RoboForm::cruiseSpeed);
    c.field("throttleSpeed", &RoboForm::throttleSpeed);
}
