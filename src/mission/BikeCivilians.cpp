/*
 * Registers the civilian list together with the shared level field.
 */
#include "mission/BikeCivilians.h"

#include "platform/scene/ClassBuilder.h"

using nr::BikeCivilians;

NR_REGISTER(BikeCivilians, c) {
    c.field("civilians", &BikeCivilians::civilians);
    nr::registerBikeLevelProps(c);
}
