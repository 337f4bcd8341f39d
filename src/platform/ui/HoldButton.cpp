/*
 * Feeds value to axis through an Input source of its own while the button is down. The source is
 * added at the first press change, reused from then on and removed in onDestroy; a negative
 * source_ means there is none.
 */
#include "platform/ui/HoldButton.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/Engine.h"

namespace nr {

void HoldButton::pressChanged(bool down) {
    Input& in = Engine::current().input();
    if (source_ < 0) source_ = in.addSource("hold button " + object()->path());
    in.clearSource(source_);
    if (down) in.setAxisSource(source_, axis, value);
}

void HoldButton::onDestroy() {
    if (!Engine::exists() || source_ < 0) return;
    Engine::current().input().removeSource(source_);
    source_ = -1;
}

}  // namespace nr

using nr::HoldButton;
NR_REGISTER(HoldButton, c) {
    c.base<nr::Button>();
    c.field("axis", &HoldButton::axis);
    c.field("value", &HoldButton::value);
}
