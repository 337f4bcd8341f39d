/*
 * Disables the movement and physics components on its own object as it awakes; they stay attached
 * and are not removed.
 */
#include "frontend/Showpiece.h"

#include "platform/kits/ThirdPersonController.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void Showpiece::awake() {
    SceneObject* o = object();
    for (Component* c : o->getComponents<ThirdPersonController>()) c->setEnabled(false);
    for (Component* c : o->getComponents<VehicleController>()) c->setEnabled(false);
    for (Component* c : o->getComponents<CharacterController>()) c->setEnabled(false);
    for (Component* c : o->getComponents<Rigidbody>()) c->setEnabled(false);
}

}  // namespace nr

using nr::Showpiece;

// Registers the class without fields or operations; the cast keeps the unused parameter from
// raising a warning.
NR_REGISTER(Showpiece, c) {
    (void)c;
}
