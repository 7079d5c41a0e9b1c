/*
 * Runs coroutines for behaviours, each through a shared RoutineState that holds its handle, its
 * owner and what it waits for. Start and StartChild run a new routine at once up to its first
 * suspension; from then on RunPass asks Due at each point of the frame and gives the due ones to
 * Resume. Ended or cancelled states stay in routines_ until Compact, which is held back while a
 * pass runs so that indexes stay valid. Delayed method calls are kept apart in invokes_ and made
 * by RunInvokes.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
RoutineState* current = nullptr;
}  // namespace

Scheduler::~Scheduler() {
    for (auto& s : routines_)
        if (s->handle) {
            s->handle.destroy();
            s->handle = nullptr;
        }
}

RoutineState* Scheduler::Current() { return current; }

RoutineId Scheduler::Start(Behaviour& owner, Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = &owner;
    state->id = ++nextId_;
    state->handle.promise().state = state;
    routines_.push_back(state);
    RoutineId id = state->id;
    // Runs before Start returns, so the routine may already have ended when the caller gets its
    // id.
    Resume(*state);
    return id;
}

bool Scheduler::StartChild(RoutineState& parent, Routine::Handle child) {
    auto state = std::make_shared<RoutineState>();
    state->handle = child;
    state->owner = parent.owner;
    state->id = ++nextId_;
    state->waiter = parent.handle.promise().state;
    child.promise().state = state;
    routines_.push_back(state);
    // Set before the child runs, so that a Stop called from inside it can follow the chain from
    // parent to child.
    parent.wait = WaitFor{};
    parent.wait.kind = WaitFor::Kind::Child;
    parent.wait.child = state;
    Resume(*state);
    if (parent.cancelled) return true;  // the parent is destroyed once it has suspended
    if (state->done || state->cancelled) {
        parent.wait = WaitFor{};
        return false;
    }
    return true;
}

void Scheduler::Resume(RoutineState& s) {
    if (!s.handle || s.done || s.cancelled) return;
    // Resumes nest when a routine starts another, so the outer one is put back afterwards.
    RoutineState* outer = current;
    current = &s;
    s.running = true;
    s.wait = WaitFor{};
    s.handle.resume();
    s.running = false;
    current = outer;
    if (s.cancelled) {
        Finish(s);
        return;
    }
    if (s.done) {
        Finish(s);
        // The awaiting routine goes on at once unless it is itself on the stack (then its
        // await_suspend sees the child done and carries on).
        if (auto w = s.waiter.lock()) {
            s.waiter.reset();
            // Only a routine still waiting for this very child goes on. A chain unwinds in one go:
            // if A awaits B and B awaits C, the end of C resumes B, and if B then ends, A is
            // resumed too.
            if (!w->running && w->wait.kind == WaitFor::Kind::Child && w->wait.child.get() == &s) {
                w->wait = WaitFor{};
                Resume(*w);
            }
        }
    }
}

void Scheduler::Finish(RoutineState& s) {
    ended_ = true;
    if (s.handle) {
        s.handle.promise().state.reset();
        auto h = s.handle;
        // Cleared before destroy(), which runs the destructors of the routine's locals: if they
        // lead back here, no handle is left to be destroyed twice.
        s.handle = nullptr;
        h.destroy();
    }
    s.done = true;
}

void Scheduler::Cancel(RoutineState& s) {
    if (s.cancelled || s.done) return;
    s.cancelled = true;
    ended_ = true;
    s.waiter.reset();
    // A routine on the stack is destroyed once it has suspended (Resume does it).
    if (!s.running) Finish(s);
}

void Scheduler::Stop(Behaviour& owner, RoutineId id) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->owner != &owner || s->done || s->cancelled) continue;
        if (s->id == id) {
            // Stopping a routine stops the routines it awaits.
            for (RoutineState* c = s.get(); c;) {
                RoutineState* next =
                    c->wait.kind == WaitFor::Kind::Child ? c->wait.child.get() : nullptr;
                Cancel(*c);
                c = next;
            }
            return;
        }
    }
}

void Scheduler::StopAll(Behaviour& owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->owner == &owner) Cancel(*s);
    }
    for (auto& inv : invokes_)
        if (inv.target.get() == &owner) inv.target.reset();
    // During a pass the list must not shrink, so RunPass compacts when it ends.
    if (passDepth_ == 0) Compact();
}

int Scheduler::CountOf(const Behaviour& owner) const {
    int n = 0;
    for (auto& s : routines_)
        if (s->owner == &owner && !s->done && !s->cancelled) ++n;
    return n;
}

int Scheduler::count() const {
    int n = 0;
    for (auto& s : routines_)
        if (!s->done && !s->cancelled) ++n;
    return n;
}

bool Scheduler::Due(const RoutineState& s, Pass pass, const Clock& c) {
    const WaitFor& w = s.wait;
    switch (pass) {
        case Pass::AfterFixedStep:
            return w.kind == WaitFor::Kind::FixedStep && c.fixedStepCount > w.stamp;
        case Pass::EndOfFrame:
            return w.kind == WaitFor::Kind::EndOfFrame;
        case Pass::AfterUpdate:
            // At least one frame has to pass: a wait stamped 10 is not due before frame 11, even
            // when its time is already reached.
            if (c.frameCount <= w.stamp) return false;
            switch (w.kind) {
                case WaitFor::Kind::NextFrame:
                    return true;
                case WaitFor::Kind::Seconds:
                    return c.time >= w.until;
                case WaitFor::Kind::RealSeconds:
                    return c.realtime >= w.until;
                case WaitFor::Kind::Until:
                    return !w.predicate || w.predicate();
                default:
                    // This includes waits for a child, which Resume continues when the child ends.
                    return false;
            }
    }
    return false;
}

void Scheduler::RunPass(Pass pass) {
    const Clock& clock = Engine::Current().clock();
    ++passDepth_;
    // The count is taken first, so routines started during the pass lie beyond n and get their
    // first check in a later one.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const RoutineState& waiting = *routines_[i];
        if (waiting.done || waiting.cancelled || waiting.running || !waiting.handle) continue;
        if (!Due(waiting, pass, clock)) continue;
        std::shared_ptr<RoutineState> s = routines_[i];  // keeps it alive while it runs
        Resume(*s);
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

void Scheduler::Compact() {
    // Runs after every pass: most passes end no routine, and the walk would touch them all.
    if (!ended_) return;
    bool stillOnStack = false;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [&](const std::shared_ptr<RoutineState>& s) {
                                       if (!s->done && !s->cancelled) return false;
                                       if (!s->running) return true;
                                       // Resume is still working on this state, so it stays
                                       // listed, and ended_ remains set for the next Compact to
                                       // try again.
                                       stillOnStack = true;
                                       return false;
                                   }),
                    routines_.end());
    ended_ = stillOnStack;
}

void Scheduler::Invoke(Behaviour& target, std::string method, float delay) {
    // At time 10 with a delay of 0.5, the call is made by the first RunInvokes at 10.5 or later.
    invokes_.push_back({Ref<Behaviour>(&target), std::move(method), Time::time() + delay});
}

void Scheduler::CancelInvokes(Behaviour& target) {
    for (auto& inv : invokes_)
        if (inv.target.get() == &target) inv.target.reset();
}

void Scheduler::RunInvokes() {
    if (invokes_.empty()) return;
    const double now = Engine::Current().clock().time;
    // Due calls are moved out before the first is made, since a called method may use Invoke and
    // change invokes_. They run in the order they were requested, not by due time, and each target
    // is looked up again because an earlier call may have destroyed it.
    std::vector<PendingInvoke> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (!it->target) {
            it = invokes_.erase(it);
        } else if (it->at <= now) {
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& inv : due)
        if (Behaviour* b = inv.target.get()) Registry::Call(*b, inv.method);
}

}  // namespace engine
