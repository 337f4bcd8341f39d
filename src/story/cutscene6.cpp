#include "story/cutscene6.h"

using nr::cutscene6;

NR_REGISTER(cutscene6, c) {
    nr::registerSingleWait(c);
}
