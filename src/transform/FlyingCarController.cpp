#include "transform/FlyingCarController.h"
#include "platform/scene/ClassBuilder.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "transform/FlyingController2.h"

#include "platform/scene/ClassBuilder.h"
namespace nr {
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
void FlyingCarController::DisableAllFlyControls() {
#include "platform/scene/ClassBuilder.h"
    if (keys::read(keys::PreMode) == kHandOverFamily) {
#include "platform/scene/ClassBuilder.h"
        if (FlyingController2* twin = required(obj, *this, "obj")) twin->DisableAllFlyControls();
#include "platform/scene/ClassBuilder.h"
        return;
#include "platform/scene/ClassBuilder.h"
    }
#include "platform/scene/ClassBuilder.h"
    FlyingControls::DisableAllFlyControls();
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
}  // namespace nr
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
using nr::FlyingCarController;
#include "platform/scene/ClassBuilder.h"

#include "platform/scene/ClassBuilder.h"
NR_REGISTER(FlyingCarController, c) {
#include "platform/scene/ClassBuilder.h"
    c.shared("instance", &FlyingCarController::instance);
#include "platform/scene/ClassBuilder.h"
    nr::registerFlyingControls(c);
#include "platform/scene/ClassBuilder.h"
    c.field("obj", &FlyingCarController::obj);
#include "platform/scene/ClassBuilder.h"
}
#include "platform/scene/ClassBuilder.h"
