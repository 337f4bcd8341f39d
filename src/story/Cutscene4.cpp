#include "story/Cutscene4.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::Cutscene4;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(Cutscene4, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerSingleWait(c);
#include "platform/scene/ClassBuilder.h"
    c.op("working", &Cutscene4::working);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
