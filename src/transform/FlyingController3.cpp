/*
 * Registers only the shared flight fields and operations, adding none of its own.
 */
#include "transform/FlyingController3.h"

#include "platform/scene/ClassBuilder.h"

using nr::FlyingController3;

NR_REGISTER(FlyingController3, c) {
    nr::registerFlyingControls(c);
}
