/*
 * Copies only the rotation each frame; without a living `Tyre` the object stays as it is.
 */
#include "fx/TyreRotations.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void TyreRotations::update() {
    if (alive(Tyre)) object()->setRotation(Tyre->rotation());
}

}  // namespace nr

using nr::TyreRotations;

NR_REGISTER(TyreRotations, c) {
    c.field("Tyre", &TyreRotations::Tyre);
}
