/*
 * Registers the base death hook, with OnDead as a named operation.
 */
#include "combat/FlightOnDead.h"

#include "platform/scene/ClassBuilder.h"

using nr::FlightOnDead;

NR_REGISTER(FlightOnDead, c) {
    c.op("OnDead", &FlightOnDead::OnDead);
}
