#include "transform/FlyingController3.h"

using nr::FlyingController3;

NR_REGISTER(FlyingController3, c) {
    nr::registerFlyingControls(c);
}
