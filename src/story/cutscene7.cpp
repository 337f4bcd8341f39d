#include "story/cutscene7.h"

using nr::cutscene7;

NR_REGISTER(cutscene7, c) {
    nr::registerSingleWait(c);
}
