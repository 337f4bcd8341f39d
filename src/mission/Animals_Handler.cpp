#include "mission/Animals_Handler.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::Animals_Handler;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(Animals_Handler, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerRescueProps(c);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
