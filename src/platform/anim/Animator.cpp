/*
 * Runs a state machine whose states play clips, with at most two states active: current_, and
 * previous_ while a blend is under way. Each advance() moves both in time, tests transitions once
 * no blend is running, applies the pose and then fires the events collected from current_.
 * Parameters of every type live as floats in values_, indexed like controller.parameters; setters
 * write them and transition conditions read them. ready() guards this: it resolves the controller,
 * binds its clips and enters the default state before anything else may index into them.
 */
#include "platform/anim/Animator.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/Engine.h"
#include "platform/anim/AnimEvents.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nr {

namespace {
// currentState() returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoState;
}

// A controller that fails to resolve is logged once and stays broken until a count changes or
// rebuild() runs. Edits that keep all four counts are not noticed here. The result is also false
// when there is no default state, so callers that get true can index states with current_.state.
bool Animator::ready() {
    // Code that fills the controller after the component was added is caught by the changed counts.
    std::array<size_t, 4> shape{controller.clips.size(), controller.parameters.size(),
                                controller.states.size(), controller.transitions.size()};
    if (ready_ && shape != shape_) {
        ready_ = false;
        controller.resolved = false;
    }
    if (!ready_) {
        ready_ = true;
        broken_ = false;
        shape_ = shape;
        if (!controller.resolved) {
            if (auto error = controller.resolve()) {
                logError("Animator on '{}': controller: {}", object()->path(), *error);
                broken_ = true;
            }
        }
        if (!broken_) {
            bindings_.bind(object(), clipList());
            enterDefault();
        }
    }
    return !broken_ && current_.state >= 0;
}

// Parameter values go back to their defaults too, because ready() enters the default state again.
void Animator::rebuild() {
    ready_ = false;
    current_ = previous_ = {};
    blending_ = false;
    if (ready()) applyPose();
}

void Animator::enterDefault() {
    values_.clear();
    // One value per parameter in the same order, as conditions look values up by parameter index.
    for (const AnimatorParameter& p : controller.parameters) values_.push_back(p.value);
    blending_ = false;
    previous_ = {};
    current_ = {};
    if (controller.defaultIndex >= 0) startState(controller.defaultIndex, 0);
}

void Animator::awake() {
    if (ready()) applyPose();
}

// The reset is put off from onDisable() to here, so the default pose is applied when the object
// comes back.
void Animator::onEnable() {
    if (!resetOnEnable_) return;
    resetOnEnable_ = false;
    if (!ready()) return;
    enterDefault();
    applyPose();
}

void Animator::onDisable() {
    if (!keepStateOnDisable) resetOnEnable_ = true;
}

std::vector<const AnimClip*> Animator::clipList() const {
    std::vector<const AnimClip*> clips;
    for (const AnimClip& c : controller.clips) clips.push_back(&c);
    return clips;
}

void Animator::start() {
    if (!ready_ || broken_) return;
    bindings_.bindMissing(object(), clipList(), "Animator");
}

void Animator::update() {
    Time& t = Engine::current().time();
    advance((updateMode == AnimatorUpdateMode::Unscaled ? t.unscaledDeltaTime() : t.deltaTime()) * speed);
}

// A state without a clip counts as one second long, so its normalized time equals its seconds and
// exit times still work.
float Animator::stateLength(int state) const {
    int clip = controller.states[size_t(state)].clipIndex;
    return clip >= 0 ? controller.clips[size_t(clip)].length : 1.0f;
}

bool Animator::stateLoops(int state) const {
    const AnimatorState& s = controller.states[size_t(state)];
    if (s.loop) return *s.loop;
    return s.clipIndex >= 0 && controller.clips[size_t(s.clipIndex)].loop;
}

// Starting a blend during another drops the older previous_ and fades from the state that was
// current. blending_ is set only with a positive length, which applyPose() relies on when it
// divides by blendLength_.
void Animator::startState(int state, float blend) {
    if (blend > 0 && current_.state >= 0) {
        previous_ = current_;
        blending_ = true;
        blendTime_ = 0;
        blendLength_ = blend;
    } else {
        blending_ = false;
    }
    current_ = {state, 0.0, true};
}

void Animator::advancePlaying(Playing& p, float dt, bool collectEvents) {
    const AnimatorState& s = controller.states[size_t(p.state)];
    double from = p.time;
    // Time never runs backwards, and it is not wrapped or clamped here; applyPose() does that
    // through localTime(). Hence normalized time can pass 1 even in a state that does not loop.
    double to = from + std::max(0.0f, dt * s.speed);
    if (collectEvents && s.clipIndex >= 0)
        controller.clips[size_t(s.clipIndex)].eventsBetween(from, to, stateLoops(p.state), p.fresh, crossed_);
    p.time = to;
    p.fresh = false;
}

void Animator::advance(float dt) {
    if (!ready()) return;
    // Taken before time moves, so tryTransitions() can tell whether a loop boundary was crossed in
    // this step.
    double prevNormalized = normalizedTime();
    crossed_.clear();
    advancePlaying(current_, dt, true);
    if (blending_) {
        advancePlaying(previous_, dt, false);
        blendTime_ += std::max(0.0f, dt);
        // With a blend of 0.25 s and steps of 0.1 s, the current state weighs 0.4, then 0.8, and
        // the third step ends the blend. Transitions are tested again in that same step.
        if (blendTime_ >= blendLength_) blending_ = false;
    }
    // Events are copied out: an operation they call may change this animator.
    pending_.clear();
    for (const AnimEvent* e : crossed_) pending_.push_back(*e);
    if (!blending_) tryTransitions(prevNormalized);
    applyPose();
    fireEvents();
}

// All conditions must hold; a transition without any passes, leaving only its exit time to hold it
// back.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        float v = values_[size_t(c.paramIndex)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::tryTransitions(double prevNormalized) {
    double now = normalizedTime();
    bool loops = stateLoops(current_.state);
    // "Any" transitions come first, then those of the current state, each in the order written.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : controller.transitions) {
            if (pass == 0 ? t.fromIndex != -1 : t.fromIndex != current_.state) continue;
            if (t.fromIndex == -1 && t.toIndex == current_.state && !t.toSelf) continue;
            if (t.exitTime) {
                double exit = *t.exitTime;
                // For a looping state with an exit time below 1, the point comes round on every
                // pass. With exit 0.9, going from 2.8 to 2.95 passes by the fraction; going from
                // 2.8 to 3.05 leaves a fraction of 0.05, and only the crossed whole number shows
                // that 0.9 was passed. Otherwise total time counts, so exit 1.5 means one and a
                // half passes.
                bool reached = loops && exit < 1 ? now - std::floor(now) >= exit ||
                                                       std::floor(now) > std::floor(prevNormalized)
                                                 : now >= exit;
                if (!reached) continue;
            }
            if (!conditionsHold(t)) continue;
            // Triggers are cleared only by the transition that is taken. One that waits for an
            // exit time or for a blend to finish stays set and can still act in a later step.
            for (const AnimatorCondition& c : t.conditions)
                if (controller.parameters[size_t(c.paramIndex)].type == AnimatorParamType::Trigger)
                    values_[size_t(c.paramIndex)] = 0;
            startState(t.toIndex, t.blend);
            return true;
        }
    }
    return false;
}

void Animator::applyPose() {
    bindings_.beginPose();
    auto add = [&](const Playing& p, float w) {
        int clip = controller.states[size_t(p.state)].clipIndex;
        if (clip < 0) return;
        const AnimClip& c = controller.clips[size_t(clip)];
        bindings_.addClip(clip, c, c.localTime(p.time, stateLoops(p.state)), w);
    };
    if (blending_) {
        float w = std::clamp(blendTime_ / blendLength_, 0.0f, 1.0f);
        add(previous_, 1 - w);
        add(current_, w);
    } else {
        add(current_, 1);
    }
    bindings_.applyPose(writeDefaults);
}

void Animator::fireEvents() {
    if (pending_.empty()) return;
    // Moved to a local list so that an operation that re-enters advance() can refill pending_
    // without disturbing this loop.
    std::vector<AnimEvent> events = std::move(pending_);
    pending_.clear();
    for (const AnimEvent& e : events) {
        if (object()->destroyed()) return;
        sendAnimEvent(*object(), e, "Animator", warned_);
    }
}

void Animator::play(std::string_view state) {
    if (!ready()) return;
    int i = controller.stateIndex(state);
    if (i < 0) {
        logError("Animator on '{}': Play: no state '{}'", object()->path(), state);
        return;
    }
    // A state that is already playing runs on. During a blend towards it, the call instead cuts
    // the blend and restarts it; the overload with a time always restarts.
    if (i == current_.state && !blending_) return;
    startState(i, 0);
    applyPose();
}

void Animator::play(std::string_view state, float normalizedTime) {
    if (!ready()) return;
    int i = controller.stateIndex(state);
    if (i < 0) {
        logError("Animator on '{}': Play: no state '{}'", object()->path(), state);
        return;
    }
    startState(i, 0);
    // Set after startState(), which zeroes the time. For a 2 s state, 0.5 gives 1 s; events before
    // that point are skipped, while one exactly there is still sent.
    current_.time = std::max(0.0f, normalizedTime) * stateLength(i);
    applyPose();
}

void Animator::crossFade(std::string_view state, float seconds) {
    if (!ready()) return;
    int i = controller.stateIndex(state);
    if (i < 0) {
        logError("Animator on '{}': CrossFade: no state '{}'", object()->path(), state);
        return;
    }
    if (i == current_.state && !blending_) return;
    startState(i, seconds);
    applyPose();
}

const std::string& Animator::currentState() const {
    if (!ready_ || broken_ || current_.state < 0) return kNoState;
    return controller.states[size_t(current_.state)].name;
}

float Animator::normalizedTime() const {
    if (!ready_ || broken_ || current_.state < 0) return 0;
    return float(current_.time / stateLength(current_.state));
}

// Warns once for each pair of call and name, such as "SetBool:run". A broken controller stays
// silent here because ready() has already logged its error.
int Animator::param(std::string_view name, const char* what) const {
    int i = ready_ && !broken_ ? controller.parameterIndex(name) : -1;
    if (i < 0 && !broken_ && warned_.insert(std::string(what) + ":" + std::string(name)).second)
        logWarning("Animator on '{}': {}: no parameter '{}'", object()->path(), what, name);
    return i;
}

void Animator::setParam(std::string_view name, const char* what, float v) {
    // Builds values_ if needed, so a value set early is kept. The result is ignored because
    // parameters exist even when no default state does.
    ready();
    int i = param(name, what);
    if (i >= 0) values_[size_t(i)] = v;
}

void Animator::setTrigger(std::string_view name) {
    setParam(name, "SetTrigger", 1);
}
void Animator::resetTrigger(std::string_view name) {
    setParam(name, "ResetTrigger", 0);
}
void Animator::setInteger(std::string_view name, int value) {
    setParam(name, "SetInteger", float(value));
}
void Animator::setBool(std::string_view name, bool value) {
    setParam(name, "SetBool", value ? 1.0f : 0.0f);
}
void Animator::setFloat(std::string_view name, float value) {
    setParam(name, "SetFloat", value);
}

int Animator::getInteger(std::string_view name) const {
    int i = param(name, "GetInteger");
    return i >= 0 ? int(values_[size_t(i)]) : 0;
}

bool Animator::getBool(std::string_view name) const {
    int i = param(name, "GetBool");
    return i >= 0 && values_[size_t(i)] != 0;
}

float Animator::getFloat(std::string_view name) const {
    int i = param(name, "GetFloat");
    return i >= 0 ? values_[size_t(i)] : 0.0f;
}

bool Animator::hasParameter(std::string_view name) const {
    return controller.parameterIndex(name) >= 0;
}

// Splits at the first '=': "speed=1.5" gives the name "speed" and the value "1.5", read by the
// parameter's declared type. A trigger may be written as its bare name, which raises it. Text that
// does not parse leaves the old value in place.
void Animator::setParamFromText(const std::string& text) {
    if (!ready()) return;
    size_t eq = text.find('=');
    std::string name = text.substr(0, eq);
    int i = param(name, "set parameter");
    if (i < 0) return;
    const AnimatorParameter& p = controller.parameters[size_t(i)];
    std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
    std::optional<float> v;
    if (p.type == AnimatorParamType::Trigger && value.empty())
        v = 1.0f;
    else if (p.type == AnimatorParamType::Trigger || p.type == AnimatorParamType::Bool) {
        if (auto b = parseBool(value)) v = *b ? 1.0f : 0.0f;
    } else if (p.type == AnimatorParamType::Int) {
        if (auto n = parseInt(value)) v = float(*n);
    } else {
        v = parseFloat(value);
    }
    if (!v) {
        logError("Animator on '{}': \"{}\" does not set parameter '{}' (write \"name=value\")",
                 object()->path(), text, name);
        return;
    }
    values_[size_t(i)] = *v;
}

}  // namespace nr

using nr::Animator;
NR_REGISTER(Animator, c) {
    c.field("controller", &Animator::controller);
    c.field("speed", &Animator::speed);
    c.field("updateMode", &Animator::updateMode);
    c.field("writeDefaults", &Animator::writeDefaults);
    c.field("keepStateOnDisable", &Animator::keepStateOnDisable);
    c.op("Play", &Animator::opPlay);
    c.op("CrossFade", &Animator::opCrossFade);
    c.op("SetTrigger", &Animator::opSetTrigger);
    c.op("ResetTrigger", &Animator::opResetTrigger);
    // These three names lead to the same method, so they are interchangeable in scene data.
    c.op("SetInteger", &Animator::opSetParameter);
    c.op("SetBool", &Animator::opSetParameter);
    c.op("SetFloat", &Animator::opSetParameter);
    // After the frame's behaviours, so what they set this frame is played this frame.
    c.order(100);
}
