/*
 * Covers the coroutine end of routines: how one finishes, fails, awaits another or begins a wait.
 * The Wait functions only fill in a WaitFor record; awaiting the result moves that record into the
 * suspended routine's state, while awaiting another routine hands its coroutine to the scheduler.
 * One error handler is shared by all routines.
 */
#include "engine/core/routine.hpp"

#include <utility>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
RoutineErrorHandler errorHandler;

Clock& ClockNow() { return Engine::Current().clock(); }
}  // namespace

// ---- Routine ----------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

coro::suspend_always Routine::promise_type::final_suspend() noexcept {
    // Suspending at the end keeps the coroutine frame until its handle is destroyed, so whoever
    // holds the handle must do that; the flag records the end in the shared state.
    if (state) state->done = true;
    return {};
}

RoutineErrorHandler SetRoutineErrorHandler(RoutineErrorHandler handler) {
    // After the swap `handler` holds the previous one.
    std::swap(errorHandler, handler);
    return handler;
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what;
    try {
        // Rethrown only to sort it by type.
        throw;
    } catch (const std::exception& e) {
        what = std::string("a routine ended with an error: ") + e.what();
    } catch (...) {
        what = "a routine ended with an unknown error";
    }
    Log::Line(what);
    if (errorHandler) {
        // The handler may itself fail (a test's assertion that throws): never out of here.
        try {
            errorHandler(what);
        } catch (...) {
        }
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle awaiting) {
    RoutineState* parent = awaiting.promise().state.get();
    // Taking the handle stops the awaited Routine's destructor from destroying the frame too; from
    // here it is destroyed below or passed to StartChild.
    Handle child = Release();
    if (!parent) {  // awaited outside the scheduler: nothing can drive it
        child.destroy();
        return false;
    }
    return parent->owner->gameObject().scene()->scheduler().StartChild(*parent, child);
}

void WaitAwaitable::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state.get();
    // Without a state the wait is dropped and the routine stays suspended.
    if (!s) return;
    s->wait = std::move(wait);
}

namespace Wait {
WaitAwaitable Seconds(float seconds) {
    WaitAwaitable a;
    a.wait.kind = WaitFor::Kind::Seconds;
    // At time 10, a wait of 2.5 stores 12.5.
    a.wait.until = Time::time() + seconds;
    a.wait.stamp = ClockNow().frameCount;
    return a;
}
WaitAwaitable RealSeconds(float seconds) {
    WaitAwaitable a;
    a.wait.kind = WaitFor::Kind::RealSeconds;
    a.wait.until = Time::realtimeSinceStartup() + seconds;
    a.wait.stamp = ClockNow().frameCount;
    return a;
}
WaitAwaitable NextFrame() {
    WaitAwaitable a;
    a.wait.kind = WaitFor::Kind::NextFrame;
    a.wait.stamp = ClockNow().frameCount;
    return a;
}
WaitAwaitable FixedStep() {
    WaitAwaitable a;
    a.wait.kind = WaitFor::Kind::FixedStep;
    // Counts physics steps, not frames, since one frame may hold several or none.
    a.wait.stamp = ClockNow().fixedStepCount;
    return a;
}
WaitAwaitable EndOfFrame() {
    WaitAwaitable a;
    a.wait.kind = WaitFor::Kind::EndOfFrame;
    a.wait.stamp = ClockNow().frameCount;
    return a;
}
WaitAwaitable Until(std::function<bool()> predicate) {
    WaitAwaitable a;
    a.wait.kind = WaitFor::Kind::Until;
    a.wait.predicate = std::move(predicate);
    a.wait.stamp = ClockNow().frameCount;
    return a;
}
}  // namespace Wait

}  // namespace engine
