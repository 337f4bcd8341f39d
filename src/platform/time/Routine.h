#pragma once
// Waiting routines: C++20 coroutines that a component starts by name and the engine resumes.
//
//   Routine Foo::blink() {
//       light->setActive(true);
//       co_await wait(0.5f);          // half a second of game time (stands still at time scale 0)
//       light->setActive(false);
//       co_await nextFrame();
//       auto isReady = [this] { return ready; };
//       co_await waitUntil(isReady);
//   }
//
// A routine runs synchronously up to its first wait when started. It ends when it returns, when it is
// stopped by name, or when its component's object leaves the active hierarchy or is destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace nr {

enum class WaitKind : uint8_t { None, GameSeconds, NextFrame, RealSeconds, Until };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        std::function<bool()> until;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    explicit operator bool() const { return bool(h_); }
    /// Hands the coroutine frame over to the engine's scheduler.
    Handle release() { return std::exchange(h_, {}); }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

/// Awaitable: one wait of a routine, recorded in its promise for the scheduler to act on.
/// Trivially destructible on purpose: GCC 12 destroys the temporaries of a co_await twice when a routine
/// is ended while it waits, so a condition travels as a raw pointer that only await_suspend takes over.
/// A WaitFor must be awaited (a condition of one that never is would leak).
struct WaitFor {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()>* until = nullptr;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds = seconds;
        if (until) {
            p.until = std::move(*until);
            delete until;
            until = nullptr;
        } else {
            p.until = nullptr;
        }
    }
    void await_resume() const noexcept {}
};
static_assert(std::is_trivially_destructible_v<WaitFor>);

/// Waits `seconds` of game time; 0 resumes on the next frame.
inline WaitFor wait(double seconds) {
    return {WaitKind::GameSeconds, seconds, nullptr};
}
/// Waits one frame.
inline WaitFor nextFrame() {
    return {WaitKind::NextFrame, 0, nullptr};
}
/// Waits `seconds` of unscaled time (runs on while the game is paused).
inline WaitFor waitRealtime(double seconds) {
    return {WaitKind::RealSeconds, seconds, nullptr};
}
/// Waits until `cond` holds; tested once per frame. `cond` must be a named object (a local of the
/// routine, say): a temporary condition would be destroyed twice if the routine ended while waiting (see
/// WaitFor), releasing what it holds twice.
template <class Condition>
requires std::is_lvalue_reference_v<Condition> WaitFor waitUntil(Condition&& cond) {
    return {WaitKind::Until, 0, new std::function<bool()>(cond)};
}

}  // namespace nr
