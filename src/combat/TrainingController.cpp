/*
 * Registers Restart and Home as operations; both forward to the SceneHops functions.
 */
#include "combat/TrainingController.h"

#include "platform/scene/ClassBuilder.h"

using nr::TrainingController;

NR_REGISTER(TrainingController, c) {
    c.op("Restart", &TrainingController::Restart);
    c.op("Home", &TrainingController::Home);
}
