#include "mission/Animals_Handler.h"

using nr::Animals_Handler;

NR_REGISTER(Animals_Handler, c) {
    nr::registerRescueProps(c);
}
