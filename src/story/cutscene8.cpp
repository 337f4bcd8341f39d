#include "story/cutscene8.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::cutscene8;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(cutscene8, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerSingleWait(c);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
