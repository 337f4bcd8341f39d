#include "story/cutscene5.h"

using nr::cutscene5;

NR_REGISTER(cutscene5, c) {
    nr::registerSingleWait(c);
}
