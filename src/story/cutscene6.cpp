/*
 * Registers the class for lookup by name, adding just the shared wait routine.
 */
#include "story/cutscene6.h"

#include "platform/scene/ClassBuilder.h"

using nr::cutscene6;

NR_REGISTER(cutscene6, c) {
    nr::registerSingleWait(c);
}
