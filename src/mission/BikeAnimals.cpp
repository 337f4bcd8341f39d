#include "mission/BikeAnimals.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::BikeAnimals;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(BikeAnimals, c) {
#include "platform/scene/ClassBuilder.h"
    c.field("animals", &BikeAnimals::animals);
#include "platform/scene/ClassBuilder.h"
    nr::registerBikeLevelProps(c);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
