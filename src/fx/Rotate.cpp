/*
 * Advances y in its own copy of the start angles and writes all three back, overriding rotations
 * set elsewhere.
 */
#include "fx/Rotate.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void Rotate::start() {
    angle = object()->eulerAngles();
}

void Rotate::update() {
    angle.y += kDegreesPerSecond * gameTime().deltaTime();
    object()->setEulerAngles(angle);
}

}  // namespace nr

using nr::Rotate;

NR_REGISTER(Rotate, c) {
    c.field("angle", &Rotate::angle);
}
