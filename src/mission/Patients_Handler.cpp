#include "mission/Patients_Handler.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::Patients_Handler;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(Patients_Handler, c) {
#include "platform/scene/ClassBuilder.h"
    nr::registerRescueProps(c);
#include "platform/scene/ClassBuilder.h"
    c.order(-20);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
