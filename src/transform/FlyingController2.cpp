/*
 * Registers only the shared flight fields and operations; the radar flags are compile-time
 * constants.
 */
#include "transform/FlyingController2.h"

#include "platform/scene/ClassBuilder.h"

using nr::FlyingController2;

NR_REGISTER(FlyingController2, c) {
    nr::registerFlyingControls(c);
}
