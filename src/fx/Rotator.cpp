/*
 * Adds a small relative turn each frame, so it builds on whatever rotation the object has by then.
 */
#include "fx/Rotator.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void Rotator::update() {
    object()->rotate(direction * (speed * gameTime().deltaTime()), Space::Self);
}

}  // namespace nr

using nr::Rotator;

NR_REGISTER(Rotator, c) {
    c.field("speed", &Rotator::speed);
    c.field("direction", &Rotator::direction);
}
