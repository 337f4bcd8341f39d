/*
 * Switches a component on and off and turns operation names into scheduler calls. Named requests
 * look the name up in the component's ClassInfo, and the resulting OpInfo goes to the current
 * Engine's scheduler, which keeps the timing and the routines. Plain operations run directly,
 * while routines start only when the object is active in the hierarchy. Destruction and copying
 * are forwarded to the engine and to a scene.
 */
#include "platform/scene/Component.h"

#include "platform/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

namespace nr {

Component::~Component() = default;

const std::string& Component::className() const {
    return class_->name;
}

void Component::setEnabled(bool e) {
    if (enabled_ == e || destroyed_) return;
    enabled_ = e;
    // The new flag is kept even when the object is missing or not live; only the callbacks are
    // skipped.
    if (!object_ || !object_->live_) return;
    if (e && object_->activeInHierarchy_ && !running_) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        // Set before onEnable, so a setEnabled(false) made inside that callback finds the
        // component running and takes the stop branch.
        running_ = true;
        object_->scene_->componentStarted(this);
        onEnable();
    } else if (!e && running_) {
        running_ = false;
        object_->scene_->componentStopped(this);
        onDisable();
    }
}

// Linear search that appends a zeroed entry on first use. The reference points into a vector, so
// adding another operation's entry may invalidate it.
Component::PendingOp& Component::pendingFor(const OpInfo* op) {
    auto& ops = extras().pendingOps;
    for (auto& p : ops)
        if (p.op == op) return p;
    ops.push_back({op, 0, 0});
    return ops.back();
}

namespace {
const OpInfo* findOp(const Component& c, std::string_view op, const char* what) {
    const OpInfo* info = c.classInfo().op(op);
    if (!info)
        logDebug("{}: '{}' has no operation '{}' on '{}'", what, c.className(), op, c.object()->path());
    return info;
}
}  // namespace

void Component::invoke(std::string_view op, float delay) {
    if (const OpInfo* info = findOp(*this, op, "invoke"))
        Engine::current().scheduler().schedule(this, info, delay);
}

void Component::invokeRepeating(std::string_view op, float delay, float period) {
    // A negative period becomes 0, so -2 is scheduled as 0.
    if (const OpInfo* info = findOp(*this, op, "invokeRepeating"))
        Engine::current().scheduler().schedule(this, info, delay, period < 0 ? 0 : period);
}

void Component::cancelInvoke(std::string_view op) {
    if (op.empty()) {
        Engine::current().scheduler().cancel(this, nullptr);
        return;
    }
    // An unknown name must stop here: passed on as null, it would cancel every operation, as the
    // empty name does.
    if (const OpInfo* info = classInfo().op(op)) Engine::current().scheduler().cancel(this, info);
}

bool Component::isInvoking(std::string_view op) const {
    const OpInfo* info = classInfo().op(op);
    return info && Engine::current().scheduler().pending(this, info);
}

bool Component::callOperation(std::string_view op) {
    return callOperation(op, OpArg{});
}

// The result tells whether the operation exists, not whether it ran: a routine on an inactive
// object is skipped yet still gives true. Plain operations ignore the active state.
bool Component::callOperation(std::string_view op, const OpArg& arg) {
    const OpInfo* info = findOp(*this, op, "call");
    if (!info) return false;
    if (info->routine) {
        if (!object_->activeInHierarchy()) {
            logDebug("call: routine '{}' not started: '{}' is inactive", op, object_->path());
            return true;
        }
        Engine::current().scheduler().startRoutine(this, info->name, info->start(this, arg));
    } else {
        info->call(this, arg);
    }
    return true;
}

bool Component::startCoroutine(std::string_view op) {
    const OpInfo* info = findOp(*this, op, "startCoroutine");
    if (!info) return false;
    if (!info->routine) {
        info->call(this, OpArg{});
        return true;
    }
    if (!object_->activeInHierarchy()) {
        logDebug("startCoroutine: '{}' not started: '{}' is inactive", op, object_->path());
        // Unlike callOperation, an inactive object gives false here.
        return false;
    }
    Engine::current().scheduler().startRoutine(this, info->name, info->start(this, OpArg{}));
    return true;
}

// The name needs no registered operation. On an inactive object the routine, taken by value, is
// discarded unstarted.
void Component::startCoroutine(std::string_view name, Routine routine) {
    if (!object_->activeInHierarchy()) {
        logDebug("startCoroutine: '{}' not started: '{}' is inactive", name, object_->path());
        return;
    }
    Engine::current().scheduler().startRoutine(this, name, std::move(routine));
}

void Component::stopCoroutine(std::string_view name) {
    Engine::current().scheduler().stopRoutine(this, name);
}

void Component::stopAllCoroutines() {
    // Tests extras_ directly because extras() would allocate the block just to find it empty.
    if (extras_ && !extras_->routines.empty()) Engine::current().scheduler().stopAllRoutines(this);
}

int Component::runningCoroutines() const {
    return Engine::current().scheduler().routineCount(this);
}

// A null target is ignored, whatever the delay.
void Component::destroy(SceneObject* obj, float delay) {
    if (obj) Engine::current().destroyLater(obj, delay);
}
void Component::destroy(Component* c, float delay) {
    if (c) Engine::current().destroyLater(c, delay);
}

SceneObject* Component::instantiate(const SceneObject* original, SceneObject* parent) {
    if (!original) {
        logError("instantiate: no object to copy");
        return nullptr;
    }
    // The copy joins the parent's scene, or the engine's current one without a parent.
    Scene& s = parent ? *parent->scene() : Engine::current().scene();
    return s.instantiate(original, parent);
}

SceneObject* Component::instantiate(const SceneObject* original, Vec3 position, Quat rotation,
                                    SceneObject* parent) {
    if (!original) {
        logError("instantiate: no object to copy");
        return nullptr;
    }
    Scene& s = parent ? *parent->scene() : Engine::current().scene();
    // Both pointers refer to this call's own parameters, so they are valid only until it returns.
    return s.instantiate(original, parent, &position, &rotation);
}

}  // namespace nr
