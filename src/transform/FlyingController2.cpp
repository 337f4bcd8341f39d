#include "transform/FlyingController2.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::FlyingController2;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(FlyingController2, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerFlyingControls(c);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
