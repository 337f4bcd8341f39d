/*
 * Registers `working` beside what `registerSingleWait` adds, so the scene can start the wait by
 * name.
 */
#include "story/Cutscene4.h"

#include "platform/scene/ClassBuilder.h"

using nr::Cutscene4;

NR_REGISTER(Cutscene4, c) {
    nr::registerSingleWait(c);
    c.op("working", &Cutscene4::working);
}
