#pragma once
// Delayed calls of named operations and waiting routines: one implementation for the whole engine.

#include "platform/time/Routine.h"
#include "platform/time/Time.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Component;
class Gone;
class Scene;
class Time;
struct OpInfo;

class Scheduler {
  public:
    explicit Scheduler(Time& time) : time_(time) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // --- delayed calls ---------------------------------------------------------------------------
    /// Calls `op` on `target` after `delay` game seconds; then every `period` seconds when period >= 0.
    void schedule(Component* target, const OpInfo* op, double delay, double period = -1);
    void cancel(Component* target, const OpInfo* op);  // op nullptr: every operation
    bool pending(const Component* target, const OpInfo* op) const;
    /// Runs every call that is due (frame step 6).
    void runDueCalls();
    size_t pendingCallCount() const { return calls_.size(); }
    /// Queues a destroy of an object or component at a game time.
    void scheduleDestroy(void* what, bool isObject, double delay);
    struct DestroyEntry {
        int64_t dueUs;
        void* what;
        bool isObject;
    };
    /// Removes and returns the destroys whose time has come.
    std::vector<DestroyEntry> takeDueDestroys();

    // --- routines --------------------------------------------------------------------------------
    /// Starts a routine owned by `owner` under `name`: it runs at once up to its first wait.
    void startRoutine(Component* owner, std::string_view name, Routine r);
    void stopRoutine(Component* owner, std::string_view name);
    void stopAllRoutines(Component* owner);
    int routineCount(const Component* owner) const;
    /// Resumes every routine whose wait is over (frame step 7).
    void runDueRoutines();
    size_t liveRoutineCount() const { return liveRoutines_; }

    /// Drops everything that belongs to components of a scene that is going away.
    void forgetScene(const Scene& s);
    /// Drops the delayed destroys of what `gone` names and, with `calls`, the delayed calls of its
    /// components (cancelled ones wait in the queue until their time comes). Routines need nothing:
    /// destroying a component stops them, and none starts on a destroyed one.
    void forget(const Gone& gone, bool calls);
    void clear();

  private:
    struct Call {
        int64_t dueUs;
        uint64_t seq;
        Component* target;
        const OpInfo* op;
        int64_t periodUs;  // < 0: once
        uint32_t generation;
    };
    struct CallLater {
        bool operator()(const Call& a, const Call& b) const {
            return a.dueUs != b.dueUs ? a.dueUs > b.dueUs : a.seq > b.seq;
        }
    };
    enum class SlotState : uint8_t { Free, Waiting, Running, Stopped };
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::string name;
        uint32_t generation = 0;
        SlotState state = SlotState::Free;
    };
    struct Wake {
        int64_t at;  // microseconds (game or real) or frame number
        uint64_t seq;
        uint32_t slot;
        uint32_t generation;
    };
    struct WakeLater {
        bool operator()(const Wake& a, const Wake& b) const {
            return a.at != b.at ? a.at > b.at : a.seq > b.seq;
        }
    };

    void resume(uint32_t slot);
    void park(uint32_t slot);
    void release(uint32_t slot);
    void detachFromOwner(uint32_t slot);

    Time& time_;
    std::vector<Call> calls_;  // heap
    uint64_t callSeq_ = 0;
    std::vector<DestroyEntry> destroys_;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Wake> gameWaits_, realWaits_;  // heaps
    std::vector<Wake> frameWaits_, untilWaits_, frameScratch_;
    uint64_t wakeSeq_ = 0;
    size_t liveRoutines_ = 0;
};

}  // namespace nr
