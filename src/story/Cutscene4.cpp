#include "story/Cutscene4.h"

using nr::Cutscene4;

NR_REGISTER(Cutscene4, c) {
    nr::registerSingleWait(c);
    c.op("working", &Cutscene4::working);
}
