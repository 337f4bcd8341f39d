#include "platform/kits/VehicleDriverSwitch.h"

#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void VehicleDriverSwitch::onEnable() {
    drive(true);
}

void VehicleDriverSwitch::onDisable() {
    drive(false);
}

void VehicleDriverSwitch::drive(bool on) {
    if (!vehicle || vehicle->destroyed()) {
        // A scene unload disables everything; the vehicle going first is no fault.
        if (!vehicle) logError("VehicleDriverSwitch on {}: vehicle is not set", object()->path());
        return;
    }
    vehicle->SetDriverControl(on);
}

}  // namespace nr

using nr::VehicleDriverSwitch;

NR_REGISTER(VehicleDriverSwitch, c) {
    c.field("vehicle", &VehicleDriverSwitch::vehicle);
}
