#include "story/cutscene8.h"

using nr::cutscene8;

NR_REGISTER(cutscene8, c) {
    nr::registerSingleWait(c);
}
