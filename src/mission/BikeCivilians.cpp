#include "mission/BikeCivilians.h"

using nr::BikeCivilians;

NR_REGISTER(BikeCivilians, c) {
    c.field("civilians", &BikeCivilians::civilians);
    nr::registerBikeLevelProps(c);
}
