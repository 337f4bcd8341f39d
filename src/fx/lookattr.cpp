/*
 * Turns the object to face `target1` in update, and leaves it as it is when the target is not
 * alive.
 */
#include "fx/lookattr.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void lookattr::update() {
    if (alive(target1)) object()->lookAt(target1->position());
}

}  // namespace nr

using nr::lookattr;

NR_REGISTER(lookattr, c) {
    c.field("target1", &lookattr::target1);
}
