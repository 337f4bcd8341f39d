/*
 * Registers the class with the shared "hold" routine, which the inherited start launches.
 */
#include "story/cutscene5.h"

#include "platform/scene/ClassBuilder.h"

using nr::cutscene5;

NR_REGISTER(cutscene5, c) {
    nr::registerSingleWait(c);
}
