#include "mission/BikeAnimals.h"

using nr::BikeAnimals;

NR_REGISTER(BikeAnimals, c) {
    c.field("animals", &BikeAnimals::animals);
    nr::registerBikeLevelProps(c);
}
