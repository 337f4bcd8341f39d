#include "mission/BikeCivilians.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::BikeCivilians;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(BikeCivilians, c) {
#include "platform/scene/ClassBuilder.h"
    c.field("civilians", &BikeCivilians::civilians);
#include "platform/scene/ClassBuilder.h"
    nr::registerBikeLevelProps(c);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
