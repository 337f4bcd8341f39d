/*
 * Makes the class and its inherited "hold" routine known by name.
 */
#include "story/cutscene7.h"

#include "platform/scene/ClassBuilder.h"

using nr::cutscene7;

NR_REGISTER(cutscene7, c) {
    nr::registerSingleWait(c);
}
