/*
 * On start, finds the Button on its own object and adds a listener calling RateUs; without a
 * button nothing is added.
 */
#include "app/RateUS.h"

#include "core/SceneRefs.h"
#include "core/ServiceHooks.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Button.h"

namespace nr {

void RateUS::start() {
    RateUSButton = required(object()->getComponent<Button>(), *this, "RateUSButton");
    if (RateUSButton) RateUSButton->addListener([] { RateUs(); });
}

}  // namespace nr

using nr::RateUS;

NR_REGISTER(RateUS, c) {
    c.field("RateUSButton", &RateUS::RateUSButton);
}
