/*
 * Registers the story rescue handler with the shared members and an order of -20.
 */
#include "mission/Patients_Handler.h"

#include "platform/scene/ClassBuilder.h"

using nr::Patients_Handler;

NR_REGISTER(Patients_Handler, c) {
    nr::registerRescueProps(c);
    c.order(-20);
}
