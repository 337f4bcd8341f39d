/*
 * Runs delayed and repeating component calls, delayed destroys and waiting routines against the
 * game, real and frame clocks of time_. Calls and timed waits sit in heaps by due time; frame
 * waits, condition waits and destroys are plain lists. Cancelling a call or stopping a routine
 * leaves its queue entry behind: the entry carries a generation number, and a mismatch when it
 * comes up drops it. A routine runs at once in startRoutine, then alternates between resume, which
 * runs it, and park, which files its next wait, until release frees its slot and coroutine frame.
 */
#include "platform/time/Scheduler.h"

#include "platform/scene/Component.h"
#include "platform/scene/Gone.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {
int64_t toUs(double seconds) {
    // Written as a negated comparison so that NaN gives 0 along with zero and negative input; 0.5
    // gives 500000.
    if (!(seconds > 0)) return 0;
    // Past about 30,000 years a wait never ends; saturating keeps it from wrapping round to now.
    if (seconds >= 1e12) return int64_t(1e18);
    // At least one microsecond, so a positive wait never ends in the frame that started it.
    return std::max<int64_t>(1, std::llround(seconds * 1e6));
}
}  // namespace

Scheduler::~Scheduler() {
    clear();
}

// --- delayed calls -------------------------------------------------------------------------------

void Scheduler::schedule(Component* target, const OpInfo* op, double delay, double period) {
    // A negative period marks a one-shot call and is kept as -1; a period of 0 repeats once per
    // pass of runDueCalls. The call copies the current generation, which is what a later cancel
    // invalidates.
    auto& p = target->pendingFor(op);
    ++p.pending;
    int64_t periodUs = period < 0 ? -1 : toUs(period);
    calls_.push_back({time_.gameUs() + toUs(delay), callSeq_++, target, op, periodUs, p.generation});
    std::push_heap(calls_.begin(), calls_.end(), CallLater{});
}

// A null op cancels every op of the target. The heap is not searched: raising the generation makes
// the queued calls stale, and runDueCalls discards them when they fall due.
void Scheduler::cancel(Component* target, const OpInfo* op) {
    if (!target->extras_) return;
    for (auto& p : target->extras_->pendingOps) {
        if (op && p.op != op) continue;
        ++p.generation;
        p.pending = 0;
    }
}

// Only a one-shot lowers the count when it fires, so a repeating call stays pending until it is
// cancelled.
bool Scheduler::pending(const Component* target, const OpInfo* op) const {
    if (!target->extras_) return false;
    for (auto& p : target->extras_->pendingOps)
        if (p.op == op) return p.pending > 0;
    return false;
}

void Scheduler::runDueCalls() {
    const int64_t now = time_.gameUs();
    const uint64_t seqLimit = callSeq_;  // calls scheduled while firing wait for the next frame
    while (!calls_.empty() && calls_.front().dueUs <= now && calls_.front().seq < seqLimit) {
        std::pop_heap(calls_.begin(), calls_.end(), CallLater{});
        Call c = calls_.back();
        calls_.pop_back();
        // The target is read here, so a queued call must be removed before its component's memory
        // is freed. Dropping the call at this point also ends a repeat, as nothing is queued
        // again.
        if (c.target->destroyed() || c.target->destroyQueued_) continue;
        auto& p = c.target->pendingFor(c.op);
        if (p.generation != c.generation) continue;  // cancelled
        if (c.periodUs < 0) {
            --p.pending;
        } else {
            // The repeat is queued before the op runs, so a cancel made inside the op reaches it
            // too. With a due time of 1000000, a period of 500000 and now at 2200000, the division
            // gives 2, plus 1 makes 3 periods, and the next call is due at 2500000.
            Call next = c;
            if (c.periodUs > 0) {
                // Repeats missed in one long frame (a hitch, a large time scale) collapse into this one
                // call: the next stays on the call's period grid, after now.
                next.dueUs += c.periodUs * ((now - c.dueUs) / c.periodUs + 1);
            } else {
                next.dueUs = now;
                // The fresh number is at or above seqLimit, which ends this pass; with the old one
                // a zero period would fire again and again without leaving the loop.
                next.seq = callSeq_++;
            }
            calls_.push_back(next);
            std::push_heap(calls_.begin(), calls_.end(), CallLater{});
        }
        if (c.op->routine) {
            // An inactive object skips this start, but a repeat already queued above stays alive
            // and tries again next time. Plain calls below run whether the object is active or
            // not.
            if (c.target->object()->activeInHierarchy())
                startRoutine(c.target, c.op->name, c.op->start(c.target, OpArg{}));
        } else {
            c.op->call(c.target, OpArg{});
        }
    }
}

// The pointer comes back through static_cast from void*, so it must be passed as exactly a
// SceneObject* when isObject is true and a Component* otherwise.
void Scheduler::scheduleDestroy(void* what, bool isObject, double delay) {
    destroys_.push_back({time_.gameUs() + toUs(delay), what, isObject});
}

std::vector<Scheduler::DestroyEntry> Scheduler::takeDueDestroys() {
    std::vector<DestroyEntry> due;
    if (destroys_.empty()) return due;
    const int64_t now = time_.gameUs();
    // Entries still waiting are shifted down in place, so both lists keep the order of scheduling,
    // not of due time.
    size_t w = 0;
    for (auto& d : destroys_) {
        if (d.dueUs <= now)
            due.push_back(d);
        else
            destroys_[w++] = d;
    }
    destroys_.resize(w);
    return due;
}

// --- routines ------------------------------------------------------------------------------------

void Scheduler::startRoutine(Component* owner, std::string_view name, Routine r) {
    // A destroyed component's routines were stopped for good: nothing would ever end a new one.
    if (!r || owner->destroyed()) return;
    // From here the slot owns the frame, and release must destroy it. On the early return above, r
    // still owns it and frees it itself.
    Routine::Handle h = r.release();
    uint32_t s;
    if (!freeSlots_.empty()) {
        s = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        s = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[s];
    slot.handle = h;
    slot.owner = owner;
    slot.name.assign(name);
    slot.state = SlotState::Waiting;
    // Registered with the owner before the first run, so the routine can already be stopped by
    // name during that run.
    owner->extras().routines.push_back(s);
    ++liveRoutines_;
    resume(s);
}

// While the state is Running, a stop only marks the slot Stopped, because a coroutine frame must
// not be destroyed while it executes. The routine then carries on to its next suspension, and the
// frame is freed here.
void Scheduler::resume(uint32_t s) {
    slots_[s].state = SlotState::Running;
    Routine::Handle h = slots_[s].handle;
    h.resume();
    // The routine may have started others: slots_ may have grown, so index again.
    if (slots_[s].state == SlotState::Stopped || h.done()) {
        release(s);
    } else {
        park(s);
    }
}

void Scheduler::park(uint32_t s) {
    Slot& slot = slots_[s];
    slot.state = SlotState::Waiting;
    auto& p = slot.handle.promise();
    // The generation ties this wake to the present use of the slot; once the slot is released or
    // reused, the wake is ignored.
    Wake w{0, wakeSeq_++, s, slot.generation};
    switch (p.wait) {
        case WaitKind::GameSeconds:
            if (p.seconds > 0) {
                w.at = time_.gameUs() + toUs(p.seconds);
                gameWaits_.push_back(w);
                std::push_heap(gameWaits_.begin(), gameWaits_.end(), WakeLater{});
                break;
            }
            // A game wait of zero or less becomes a next-frame wait.
            [[fallthrough]];
        case WaitKind::None:
        case WaitKind::NextFrame:
            w.at = time_.frameCount();
            frameWaits_.push_back(w);
            break;
        case WaitKind::RealSeconds:
            w.at = time_.realUs() + toUs(p.seconds);
            realWaits_.push_back(w);
            std::push_heap(realWaits_.begin(), realWaits_.end(), WakeLater{});
            break;
        case WaitKind::Until:
            w.at = time_.frameCount();
            untilWaits_.push_back(w);
            break;
    }
}

// Moves the last entry into the gap, so the order of the owner's list is not kept.
void Scheduler::detachFromOwner(uint32_t s) {
    auto& list = slots_[s].owner->extras().routines;
    auto it = std::find(list.begin(), list.end(), s);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

void Scheduler::release(uint32_t s) {
    Slot& slot = slots_[s];
    // The handle is copied out and destroyed last: destructors of the routine's locals may call
    // back into the scheduler, which then finds the slot already free and may even grow slots_.
    Routine::Handle h = slot.handle;
    detachFromOwner(s);
    slot.handle = {};
    slot.owner = nullptr;
    slot.name.clear();
    ++slot.generation;
    slot.state = SlotState::Free;
    freeSlots_.push_back(s);
    --liveRoutines_;
    if (h) h.destroy();
}

void Scheduler::stopRoutine(Component* owner, std::string_view name) {
    if (!owner->extras_) return;
    // Works on a copy because release edits the owner's list. Several routines may share the name,
    // and all of them are stopped.
    std::vector<uint32_t> mine = owner->extras_->routines;
    for (uint32_t s : mine) {
        if (slots_[s].name != name) continue;
        if (slots_[s].state == SlotState::Running)
            slots_[s].state = SlotState::Stopped;
        else if (slots_[s].state == SlotState::Waiting)
            release(s);
    }
}

void Scheduler::stopAllRoutines(Component* owner) {
    if (!owner->extras_) return;
    std::vector<uint32_t> mine = owner->extras_->routines;
    for (uint32_t s : mine) {
        if (slots_[s].state == SlotState::Running)
            slots_[s].state = SlotState::Stopped;
        else if (slots_[s].state == SlotState::Waiting)
            release(s);
    }
}

// A routine marked Stopped but still running to its next suspension is not counted.
int Scheduler::routineCount(const Component* owner) const {
    int n = 0;
    if (!owner->extras_) return 0;
    for (uint32_t s : owner->extras_->routines)
        if (slots_[s].state == SlotState::Waiting || slots_[s].state == SlotState::Running) ++n;
    return n;
}

// A wait parked by a routine resumed here is at least one microsecond or one frame ahead in the
// game and frame queues, so it is not met again in the same pass.
void Scheduler::runDueRoutines() {
    auto live = [this](const Wake& w) {
        return slots_[w.slot].generation == w.generation && slots_[w.slot].state == SlotState::Waiting;
    };
    const int64_t gameNow = time_.gameUs();
    while (!gameWaits_.empty() && gameWaits_.front().at <= gameNow) {
        std::pop_heap(gameWaits_.begin(), gameWaits_.end(), WakeLater{});
        Wake w = gameWaits_.back();
        gameWaits_.pop_back();
        if (live(w)) resume(w.slot);
    }

    const int64_t frame = time_.frameCount();
    if (!frameWaits_.empty()) {
        frameScratch_.clear();
        // Resumed routines append to frameWaits_ while this loop runs, so it walks a swapped-out
        // list. A wait parked in frame 10 has at = 10: it is put back during frame 10 and resumes
        // in frame 11.
        frameScratch_.swap(frameWaits_);
        for (const Wake& w : frameScratch_) {
            if (!live(w)) continue;
            if (w.at < frame)
                resume(w.slot);
            else
                frameWaits_.push_back(w);
        }
    }
    if (!untilWaits_.empty()) {
        std::vector<Wake> list;
        list.swap(untilWaits_);
        for (const Wake& w : list) {
            if (!live(w)) continue;
            // The promise lives in the coroutine frame, not in slots_, so this reference survives
            // slots_ growing while the condition runs.
            auto& p = slots_[w.slot].handle.promise();
            if (w.at < frame && (!p.until || p.until()))
                resume(w.slot);
            else
                untilWaits_.push_back(w);
        }
    }

    const int64_t realNow = time_.realUs();
    while (!realWaits_.empty() && realWaits_.front().at <= realNow) {
        std::pop_heap(realWaits_.begin(), realWaits_.end(), WakeLater{});
        Wake w = realWaits_.back();
        realWaits_.pop_back();
        if (live(w)) resume(w.slot);
    }
}

void Scheduler::forgetScene(const Scene& scene) {
    auto inScene = [&scene](const Component* c) { return c->object() && c->object()->scene() == &scene; };
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(), [&](const Call& c) { return inScene(c.target); }),
        calls_.end());
    // Erasing from the middle breaks the heap order that pop_heap relies on, so it is rebuilt.
    std::make_heap(calls_.begin(), calls_.end(), CallLater{});
    for (uint32_t s = 0; s < slots_.size(); ++s) {
        // Wakes of the released slots stay queued and are dropped later by their generation.
        if (slots_[s].state == SlotState::Waiting && inScene(slots_[s].owner)) release(s);
    }
    destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(),
                                   [&](const DestroyEntry& d) {
                                       if (d.isObject)
                                           return static_cast<SceneObject*>(d.what)->scene() == &scene;
                                       return inScene(static_cast<Component*>(d.what));
                                   }),
                    destroys_.end());
}

// Routines are not touched, so they must be stopped beforehand: a slot keeps a pointer to its
// owner, and release follows it. Passing false for calls requires that no queued call still
// targets a gone component.
void Scheduler::forget(const Gone& gone, bool calls) {
    if (calls) {
        const size_t before = calls_.size();
        std::erase_if(calls_, [&gone](const Call& c) { return gone.has(c.target); });
        if (calls_.size() != before) std::make_heap(calls_.begin(), calls_.end(), CallLater{});
    }
    std::erase_if(destroys_, [&gone](const DestroyEntry& d) {
        return d.isObject ? gone.has(static_cast<const SceneObject*>(d.what))
                          : gone.has(static_cast<const Component*>(d.what));
    });
}

// Owners must still be alive, since release edits their routine lists. Running slots are freed as
// well, so this must not be called from inside a routine.
void Scheduler::clear() {
    calls_.clear();
    destroys_.clear();
    for (uint32_t s = 0; s < slots_.size(); ++s)
        if (slots_[s].state != SlotState::Free) release(s);
    gameWaits_.clear();
    realWaits_.clear();
    frameWaits_.clear();
    untilWaits_.clear();
}

}  // namespace nr
