/*
 * Sets the position outright from a sine of the fixed clock: at speed 1 a full swing takes about
 * 6.28 s.
 */
#include "fx/ExampleTarget.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

#include <cmath>

namespace nr {

void ExampleTarget::update() {
    object()->setPosition(direction * std::sin(float(gameTime().fixedTime()) * speed));
}

}  // namespace nr

using nr::ExampleTarget;

NR_REGISTER(ExampleTarget, c) {
    c.field("direction", &ExampleTarget::direction);
    c.field("speed", &ExampleTarget::speed);
}
