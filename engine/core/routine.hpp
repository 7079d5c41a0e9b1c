#pragma once
// Routines: resumable procedures (C++20 coroutines) that wait for time, frames, physics
// steps or conditions. A routine is started on a behaviour and belongs to it:
//
//   Routine Furnace::Bake() {
//       co_await Wait::Seconds(timeToCook);
//       ...
//   }
//   StartRoutine(Bake());
//
// A Routine value does nothing until started (or awaited by another routine, which then
// waits for it to end). Routines never capture raw pointers to other objects across a
// wait: keep a Ref<T> and check it after every wait.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/coro.hpp"

namespace engine {

class Behaviour;
struct RoutineState;
using RoutineId = std::uint64_t;

// What a suspended routine waits for.
struct WaitFor {
    enum class Kind { None, NextFrame, Seconds, RealSeconds, FixedStep, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    double until = 0;                     // Seconds / RealSeconds: the clock value to reach
    std::uint64_t stamp = 0;              // the frame or step counter when the wait began
    std::function<bool()> predicate;      // Until
    std::shared_ptr<RoutineState> child;  // Child
};

// [[nodiscard]]: a routine made and dropped never runs; start it or await it.
class [[nodiscard]] Routine {
  public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        Routine get_return_object();
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over (to the scheduler).
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it at once, on the awaiting routine's owner, and resumes the
    // awaiting routine once it has ended.
    bool await_ready() const noexcept { return !handle_; }
    // False when the awaited routine ended at once: the awaiting one goes straight on.
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

  private:
    Handle handle_{};
};

// The awaitable every wait returns.
struct WaitAwaitable {
    WaitFor wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

namespace Wait {
// Scaled game time: frozen while the time scale is 0. Ends in the first frame at which the
// time has advanced by `seconds` (never in the frame it began).
WaitAwaitable Seconds(float seconds);
// Real time, which runs on under a time scale of 0.
WaitAwaitable RealSeconds(float seconds);
// Until the next frame's routine pass.
WaitAwaitable NextFrame();
// Until after the next physics step (its physics and fixed steps).
WaitAwaitable FixedStep();
// Until after every late step of this frame.
WaitAwaitable EndOfFrame();
// Checked once a frame in the routine pass after Update, from the frame after it began.
WaitAwaitable Until(std::function<bool()> predicate);
}  // namespace Wait

// A routine that ends with an error (an exception escaped it) writes a console line and is
// reported to this handler, if one is set (the tests fail on it). Returns the one before.
using RoutineErrorHandler = std::function<void(const std::string& what)>;
RoutineErrorHandler SetRoutineErrorHandler(RoutineErrorHandler handler);

}  // namespace engine
