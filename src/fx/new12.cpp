/*
 * Publishes the instance through `ins` and switches `robo` on at start.
 */
#include "fx/new12.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void new12::start() {
    ins = this;
    setActiveRef(robo, true, *this, "robo");
}

void new12::onDestroy() {
    // A later instance may have replaced this one in `ins`; its pointer must survive this destroy.
    if (ins == this) ins = nullptr;
}

}  // namespace nr

using nr::new12;

NR_REGISTER(new12, c) {
    c.shared("ins", &new12::ins);
    c.field("robo", &new12::robo);
}
