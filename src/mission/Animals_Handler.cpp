/*
 * Registers the family rescue handler with the members that registerRescueProps shares.
 */
#include "mission/Animals_Handler.h"

#include "platform/scene/ClassBuilder.h"

using nr::Animals_Handler;

NR_REGISTER(Animals_Handler, c) {
    nr::registerRescueProps(c);
}
