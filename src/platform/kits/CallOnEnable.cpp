#include "platform/kits/CallOnEnable.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void CallOnEnable::awake() {
    const ClassInfo* cls = Registry::get().find(component);
    valid_ = false;
    if (!cls)
        logError("CallOnEnable on {}: component \"{}\" is not a registered class", object()->path(),
                 component);
    else if (!cls->op(operation))
        logError("CallOnEnable on {}: {} has no operation \"{}\"", object()->path(), component, operation);
    else
        valid_ = true;
}

void CallOnEnable::onEnable() {
    if (!valid_) return;
    // A target switched on together with this object may not have run its own first steps yet: unless it
    // already runs, a call "at once" waits for the next frame, when those steps are done.
    SceneObject* t = target ? target : object();
    Component* c = t->destroyed() ? nullptr : t->getComponent(*Registry::get().find(component));
    if (delay <= 0 && c && c->running())
        Call();
    else
        startCoroutine(kWaitName, callLater());
}

void CallOnEnable::onDisable() {
    stopCoroutine(kWaitName);
}

Routine CallOnEnable::callLater() {
    co_await wait(delay > 0 ? delay : 0);
    Call();
}

void CallOnEnable::Call() {
    if (!valid_) return;
    SceneObject* t = target ? target : object();
    if (t->destroyed()) {
        logError("CallOnEnable on {}: target was destroyed", object()->path());
        return;
    }
    Component* c = t->getComponent(*Registry::get().find(component));
    if (!c) {
        logError("CallOnEnable on {}: target {} carries no {}", object()->path(), t->path(), component);
        return;
    }
    c->callOperation(operation);
}

}  // namespace nr

using nr::CallOnEnable;

NR_REGISTER(CallOnEnable, c) {
    c.field("target", &CallOnEnable::target);
    c.field("component", &CallOnEnable::component);
    c.field("operation", &CallOnEnable::operation);
    c.field("delay", &CallOnEnable::delay);
    c.op("Call", &CallOnEnable::Call);
}
