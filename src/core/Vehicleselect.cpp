/*
 * Registers the static c_no as a shared field, not a per-object one.
 */
#include "core/Vehicleselect.h"

#include "platform/scene/ClassBuilder.h"

using nr::Vehicleselect;

NR_REGISTER(Vehicleselect, c) {
    c.shared("c_no", &Vehicleselect::c_no);
}
