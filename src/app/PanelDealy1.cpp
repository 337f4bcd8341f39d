#include "app/PanelDealy1.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Image.h"

namespace nr {

// The creation step and the first enable step each start a chain: the panel's first opening fills its
// bar in half the time of the later ones.
void PanelDealy1::awake() {
    startCoroutine("FillChain");
}

void PanelDealy1::onEnable() {
    Engine::current().time().setTimeScale(1);
    startCoroutine("FillChain");
}

void PanelDealy1::onDisable() {
    if (Image* bar = required(Bar, *this, "Bar")) bar->setFillAmount(0);
    Engine::current().time().setTimeScale(1);
}

Routine PanelDealy1::FillChain() {
    for (;;) {
        co_await wait(0);
        Image* bar = required(Bar, *this, "Bar");
        if (!bar) co_return;
        // A delay of 0 or less fills at once (and keeps a paused frame from making 0 / 0).
        float step = TimeDelay > 0 ? gameTime().deltaTime() / TimeDelay : 1.0f;
        bar->setFillAmount(bar->fillAmount() + step);
        if (bar->fillAmount() == 1.0f) {
            stopAllCoroutines();
            co_return;
        }
    }
}

}  // namespace nr

using nr::PanelDealy1;

NR_REGISTER(PanelDealy1, c) {
    c.field("Bar", &PanelDealy1::Bar);
    c.field("TimeDelay", &PanelDealy1::TimeDelay);
    c.op("FillChain", &PanelDealy1::FillChain);
}
