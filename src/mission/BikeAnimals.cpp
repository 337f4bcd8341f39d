/*
 * Registers the animal list together with the shared level field.
 */
#include "mission/BikeAnimals.h"

#include "platform/scene/ClassBuilder.h"

using nr::BikeAnimals;

NR_REGISTER(BikeAnimals, c) {
    c.field("animals", &BikeAnimals::animals);
    nr::registerBikeLevelProps(c);
}
