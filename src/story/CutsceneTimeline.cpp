/*
 * Plays tables of cues against game time. A routine walks its table in order and waits for each
 * cue's moment, perform takes the same kind of table without waiting, and both pass each cue to
 * apply. There a cue acts on the behaviour itself or on an object looked up by registered field
 * name. A failed lookup is logged and ends that cue alone, so the rest of the table still plays.
 * Tables are passed as spans and not copied, so they must outlive the routine reading them.
 */
#include "story/CutsceneTimeline.h"

#include "core/SceneRefs.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/kits/PathMover.h"
#include "platform/scene/FieldTraits.h"
#include "platform/services/Console.h"
#include "story/dailogs.h"

#include <cmath>
#include <string>

namespace nr {

namespace {
// Wording for error messages: field "Worker1" with index -1 gives Worker1, and "sparkParticles"
// with index 1 gives sparkParticles[1].
std::string targetLabel(const Cue& c) {
    if (c.field.empty()) return "its own object";
    if (c.index < 0) return std::string(c.field);
    return fmt::format("{}[{}]", c.field, c.index);
}
}  // namespace

// Cues start both coroutines and delayed invokes, so both are cancelled; an override has to call
// this one to keep that.
void CutsceneTimeline::onDisable() {
    stopAllCoroutines();
    cancelInvoke();
}

void CutsceneTimeline::play(std::string_view name, std::span<const Cue> cues) {
    startCoroutine(name, run(cues));
}

Routine CutsceneTimeline::run(std::span<const Cue> cues) {
    // Each cue is timed from the start, not from the one before, so late frames never add up.
    const int64_t startUs = gameTime().gameUs();
    // Table order is run order, so entries must be sorted by time: a cue listed after a later one
    // waits for it and runs late.
    for (const Cue& c : cues) {
        // Started at game time 10 s, a cue at 2.2 is due at 12,200,000 us; with the clock at
        // 12,150,000 the wait is 0.05 s. Zero or less means no wait, so cues sharing a time follow
        // each other directly.
        int64_t left = startUs + std::llround(c.at * 1e6) - gameTime().gameUs();
        if (left > 0) co_await wait(double(left) * 1e-6);
        apply(c);
    }
}

void CutsceneTimeline::perform(std::span<const Cue> cues) {
    for (const Cue& c : cues) apply(c);
}

void CutsceneTimeline::apply(const Cue& c) {
    // Kinds that need no target finish in this switch; the others leave it through default and
    // share the lookup below.
    switch (c.kind) {
        case CueKind::Log:
            logInfo("{}", c.name);
            return;
        case CueKind::HandOver:
            handOver();
            return;
        case CueKind::StartRoutine:
            // A failed start counts as a missing routine only while the object is active; on an
            // inactive one it passes silently.
            if (!startCoroutine(c.name) && object()->activeInHierarchy())
                logError("{}: has no routine \"{}\"", describe(*this), c.name);
            return;
        case CueKind::Invoke:
            // Checked before the delay is queued, so a wrong name is reported at the cue's own
            // time.
            if (!classInfo().op(c.name))
                logError("{}: has no operation \"{}\"", describe(*this), c.name);
            else
                invoke(c.name, c.value);
            return;
        case CueKind::SetField:
            setOwnField(c);
            return;
        default:
            break;
    }
    SceneObject* t = target(c);
    if (!t) return;
    switch (c.kind) {
        case CueKind::Activate:
            t->setActive(true);
            break;
        case CueKind::Deactivate:
            t->setActive(false);
            break;
        case CueKind::SetInteger:
            if (auto* a = targetComponent<Animator>(c, *t, "animation controller"))
                a->setInteger(c.name, int(c.value));
            break;
        case CueKind::SetBool:
            if (auto* a = targetComponent<Animator>(c, *t, "animation controller"))
                a->setBool(c.name, c.value != 0);
            break;
        case CueKind::StartPath:
            if (auto* m = targetComponent<PathMover>(c, *t, "path mover")) m->StartMove();
            break;
        case CueKind::PausePath:
            if (auto* m = targetComponent<PathMover>(c, *t, "path mover")) m->Pause(c.value);
            break;
        case CueKind::Call:
            if (c.call) c.call(*t);
            break;
        default:
            break;
    }
}

SceneObject* CutsceneTimeline::target(const Cue& c) {
    if (c.field.empty()) return object();
    const FieldInfo* f = classInfo().field(c.field);
    if (!f || !f->object) {
        logError("{}: has no reference field \"{}\"", describe(*this), c.field);
        return nullptr;
    }
    // A negative size marks a single reference, for which the cue's index is ignored.
    int n = f->size(this);
    if (n < 0) return required(f->object(this, 0), *this, c.field);
    // A list needs an explicit element: the default -1 is refused, and so is 2 in a list of 2.
    if (c.index < 0 || c.index >= n) {
        logError("{}: {}[{}] is past the list ({} elements)", describe(*this), c.field, c.index, n);
        return nullptr;
    }
    SceneObject* o = f->object(this, c.index);
    if (alive(o)) return o;
    reportMissing(*this, c.field, c.index);
    return nullptr;
}

template <class T>
T* CutsceneTimeline::targetComponent(const Cue& c, SceneObject& t, std::string_view what) {
    T* comp = t.getComponent<T>();
    if (!comp) logError("{}: {} ('{}') has no {}", describe(*this), targetLabel(c), t.path(), what);
    return comp;
}

// Turns the cue's float into text to suit the field's kind: 1 becomes "true" for a bool and "1"
// for an int, where 2.5 would round to 3.
void CutsceneTimeline::setOwnField(const Cue& c) {
    const FieldInfo* f = classInfo().field(c.name);
    std::string text;
    if (f && f->kind == FieldKind::Bool)
        text = c.value != 0 ? "true" : "false";
    else if (f && f->kind == FieldKind::Int)
        text = std::to_string(std::lround(c.value));
    else if (f && f->kind == FieldKind::Float)
        text = formatFloat(c.value);
    // The text is still empty when the field is unknown or of another kind, so testing it first
    // keeps f->list from being read through null.
    if (text.empty() || f->list || !f->setText(this, -1, text))
        logError("{}: has no bool, int or real field \"{}\"", describe(*this), c.name);
}

// The two steps are independent: without a level manager the chat panel still opens.
void CutsceneTimeline::handOver() {
    if (auto* level = required(Vok52MyGameManager::ins, *this, "Vok52MyGameManager.ins"))
        setActiveRef(level->objectivePanel, true, *this, "Vok52MyGameManager.ins.objectivePanel");
    if (auto* dialogue = required(dailogs::instance, *this, "dailogs.instance")) dialogue->OnPanelOn();
}

}  // namespace nr
