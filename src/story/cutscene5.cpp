#include "story/cutscene5.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::cutscene5;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(cutscene5, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerSingleWait(c);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
