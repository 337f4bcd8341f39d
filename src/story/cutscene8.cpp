/*
 * Registers the inherited wait, which the base class starts by name.
 */
#include "story/cutscene8.h"

#include "platform/scene/ClassBuilder.h"

using nr::cutscene8;

NR_REGISTER(cutscene8, c) {
    nr::registerSingleWait(c);
}
