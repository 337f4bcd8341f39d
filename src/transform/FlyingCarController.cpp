/*
 * Decides which controller carries out the return to the ground, this one or its twin.
 */
#include "transform/FlyingCarController.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "transform/FlyingController2.h"

namespace nr {

void FlyingCarController::DisableAllFlyControls() {
    if (keys::read(keys::PreMode) == kHandOverFamily) {
        if (FlyingController2* twin = required(obj, *this, "obj")) twin->DisableAllFlyControls();
        // Returns even when `obj` is missing, so in this family the own vehicles and panels stay
        // untouched.
        return;
    }
    // The qualified name calls the shared version; unqualified, the override would call itself
    // forever.
    FlyingControls::DisableAllFlyControls();
}

}  // namespace nr

using nr::FlyingCarController;

NR_REGISTER(FlyingCarController, c) {
    c.shared("instance", &FlyingCarController::instance);
    nr::registerFlyingControls(c);
    c.field("obj", &FlyingCarController::obj);
}
