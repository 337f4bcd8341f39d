/*
 * Turns the horizontal pointer movement of a drag into a rotation of the object, worked out afresh
 * in each update.
 */
#include "fx/mousedrag.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void mousedrag::update() {
    Input& in = Engine::current().input();
    if (!in.dragging(object()) && !(alive(dragArea) && in.dragging(dragArea))) return;
    const float degrees = in.getAxis("Mouse X") * rotationSpeed;
    if (degrees == 0) return;
    // The new turn is the left factor, so it acts about the world axis even on a tilted model. A
    // movement of 10 at speed 0.2 turns it 2 degrees.
    object()->setRotation(Quat::axisAngle({0, -1, 0}, degrees) * object()->rotation());
}

}  // namespace nr

using nr::mousedrag;

NR_REGISTER(mousedrag, c) {
    c.field("rotationSpeed", &mousedrag::rotationSpeed);
    c.field("dragArea", &mousedrag::dragArea);
}
