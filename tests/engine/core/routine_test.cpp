// Routines: when each wait ends, who owns a routine and what stops it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "tests/support/routine_errors.hpp"

using namespace engine;

namespace {

// The tests start coroutines on a behaviour, advance the engine by frames of 1/60 s, and read from
// counters how far each body has come. The counters are passed by reference and belong to the
// test, so they must outlive the routine. Starting runs the body at once up to its first wait;
// after that the engine resumes it at the point of the frame that its kind of wait belongs to. The
// later tests check that a routine ends with its owner and frees its frame, and that an error
// thrown inside one reaches the test.
struct Host : Behaviour {};

class Routines : public ::testing::Test {
  protected:
    Routines() { engine.SetFixedFrameTime(1.0f / 60.0f); }
    Engine engine;
    // Declared after `engine`, because members are initialised in order and this one needs the
    // scene.
    Host& host = engine.scene().Create("host").AddComponent<Host>();
};

// `marks` is 1 while the routine waits and 2 once it has finished, so one number tells not
// started, waiting and done apart.
Routine WaitSeconds(float s, int& marks) {
    ++marks;
    co_await Wait::Seconds(s);
    ++marks;
}

TEST_F(Routines, StartRunsUpToTheFirstWait) {
    int marks = 0;
    host.StartRoutine(WaitSeconds(1, marks));
    EXPECT_EQ(marks, 1);
}

TEST_F(Routines, ScaledWaitEndsInTheFirstFrameAtOrPastItsTime) {
    int marks = 0;
    host.StartRoutine(WaitSeconds(0.02f, marks));
    engine.Frame();  // 1/60 s
    EXPECT_EQ(marks, 1);
    engine.Frame();  // 2/60 s >= 0.02 s
    EXPECT_EQ(marks, 2);
}

TEST_F(Routines, ScaledWaitNeverEndsAtTimeScaleZeroButRealWaitDoes) {
    Time::set_timeScale(0);
    int scaled = 0;
    bool real = false;
    host.StartRoutine(WaitSeconds(0.02f, scaled));
    // The flag is an argument and not a capture: arguments are kept in the coroutine's frame,
    // while captures live in the lambda object, which is gone after this statement.
    host.StartRoutine([](bool& flag) -> Routine {
        co_await Wait::RealSeconds(0.02f);
        flag = true;
    }(real));
    // 120 frames are 2 s of real time, a hundred times the wait, yet game time has not moved.
    engine.RunFrames(120);
    EXPECT_EQ(scaled, 1);
    EXPECT_TRUE(real);
    // The scaled wait was held up, not lost: two frames give 0.033 s, enough for its 0.02 s.
    Time::set_timeScale(1);
    engine.RunFrames(2);
    EXPECT_EQ(scaled, 2);
}

TEST_F(Routines, ZeroWaitAndNextFrameEndInTheFollowingFrame) {
    int marks = 0;
    host.StartRoutine(WaitSeconds(0, marks));
    // A wait of zero still suspends, so the second mark does not come within StartRoutine.
    EXPECT_EQ(marks, 1);
    engine.Frame();
    EXPECT_EQ(marks, 2);
}

TEST_F(Routines, FixedStepWaitsForAPhysicsStep) {
    int steps = 0;
    host.StartRoutine([](int& n) -> Routine {
        // The loop has no end of its own, so it counts one turn for each physics step: 60 frames
        // are 1 s, or 50 steps of 0.02 s.
        for (;;) {
            co_await Wait::FixedStep();
            ++n;
        }
    }(steps));
    engine.RunFrames(60);
    EXPECT_EQ(steps, 50);
}

TEST_F(Routines, EndOfFrameComesAfterLateUpdate) {
    struct Late : Behaviour {
        int* order;
        int lateAt = 0;
        void LateUpdate() override { lateAt = ++*order; }
    };
    int order = 0;
    auto& late = engine.scene().Create("late").AddComponent<Late>();
    // LateUpdate writes through this pointer, so it must be set before the first frame. Both sides
    // draw from the same counter, and the numbers 1 and 2 then give their order.
    late.order = &order;
    int endAt = 0;
    host.StartRoutine([](int& o, int& at) -> Routine {
        co_await Wait::EndOfFrame();
        at = ++o;
    }(order, endAt));
    engine.Frame();
    EXPECT_EQ(late.lateAt, 1);
    EXPECT_EQ(endAt, 2);
}

TEST_F(Routines, UntilIsCheckedEveryFrame) {
    bool gate = false, passed = false;
    host.StartRoutine([](bool& g, bool& p) -> Routine {
        // The condition refers to the test's own `gate`, so a change made between frames is seen
        // at the next check.
        co_await Wait::Until([&g] { return g; });
        p = true;
    }(gate, passed));
    engine.RunFrames(5);
    EXPECT_FALSE(passed);
    gate = true;
    engine.Frame();
    EXPECT_TRUE(passed);
}

Routine Child(int& marks) {
    co_await Wait::Seconds(0.1f);
    marks += 10;
}
Routine Parent(int& marks) {
    co_await Child(marks);
    marks += 1;
}

TEST_F(Routines, AwaitingARoutineWaitsForItsEnd) {
    int marks = 0;
    host.StartRoutine(Parent(marks));
    engine.RunSeconds(0.05);
    // The child still has half its wait to go and the parent is held behind it. After 0.15 s in
    // all, 10 from the child and 1 from the parent make 11.
    EXPECT_EQ(marks, 0);
    engine.RunSeconds(0.1);
    EXPECT_EQ(marks, 11);
    EXPECT_EQ(host.runningRoutines(), 0);
}

TEST_F(Routines, AwaitingARoutineThatEndsAtOnceGoesStraightOn) {
    int marks = 0;
    host.StartRoutine([](int& m) -> Routine {
        co_await [](int& x) -> Routine {
            x += 10;
            // The inner body has no wait; this statement is what makes it a coroutine. Both
            // additions are done before StartRoutine returns, with no frame run.
            co_return;
        }(m);
        m += 1;
    }(marks));
    EXPECT_EQ(marks, 11);
}

// Counts live frames: a destroyed routine frame must release what it holds.
struct Guard {
    std::shared_ptr<int> alive;
};
// The token is held twice, by the argument and by the guard, so its use count tells how many of
// these frames are alive.
Routine Holding(std::shared_ptr<int> token, WaitAwaitable (*wait)()) {
    Guard g{token};
    co_await wait();
    // A routine whose first wait ends during the test stays here, still holding the token. Only
    // being stopped can release it in time.
    co_await Wait::Seconds(100);
}

TEST_F(Routines, DisablingOrDestroyingTheOwnerStopsEveryWaitKindAndFreesIt) {
    using WaitFn = WaitAwaitable (*)();
    // Functions and not ready-made waits, so that each routine creates its own when it gets there.
    const WaitFn waits[] = {
        [] { return Wait::Seconds(5); },   [] { return Wait::RealSeconds(5); },
        [] { return Wait::NextFrame(); },  [] { return Wait::FixedStep(); },
        [] { return Wait::EndOfFrame(); }, [] { return Wait::Until([] { return false; }); },
    };
    for (WaitFn w : waits) {
        auto token = std::make_shared<int>(0);
        Host& a = engine.scene().Create("a").AddComponent<Host>();
        Host& b = engine.scene().Create("b").AddComponent<Host>();
        a.StartRoutine(Holding(token, w));
        b.StartRoutine(Holding(token, w));
        b.StartRoutine(Parent(*token));
        // 1 for the test's own pointer and 2 for each of the two routines. Parent takes a plain
        // int reference and adds nothing to the count; it is there to have a routine stopped while
        // it awaits another.
        EXPECT_EQ(token.use_count(), 5);  // each routine holds it twice (argument and guard)
        // Disabling frees the frame at once, from 5 to 3. Destroying the object takes effect at
        // the end of a frame, so a frame must run before the count falls to 1.
        a.set_enabled(false);
        EXPECT_EQ(a.runningRoutines(), 0);
        EXPECT_EQ(token.use_count(), 3);
        engine.scene().Destroy(b.gameObject());
        engine.Frame();
        EXPECT_EQ(token.use_count(), 1);
    }
}

TEST_F(Routines, InactiveBehaviourCannotStartARoutine) {
    int marks = 0;
    host.set_enabled(false);
    // The id 0 stands for a routine that was not started, and its body has not run even up to the
    // first wait.
    EXPECT_EQ(host.StartRoutine(WaitSeconds(1, marks)), 0u);
    EXPECT_EQ(marks, 0);
}

TEST_F(Routines, StopRoutineStopsOnlyThatOne) {
    int a = 0, b = 0;
    RoutineId first = host.StartRoutine(WaitSeconds(0.1f, a));
    host.StartRoutine(WaitSeconds(0.1f, b));
    host.StopRoutine(first);
    engine.RunSeconds(0.2);
    // The stopped routine keeps the mark it made at the start and never makes the second.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(Routines, RoutineMayDisableItsOwnBehaviour) {
    int after = 0;
    host.StartRoutine([](Host& h, int& n) -> Routine {
        co_await Wait::NextFrame();
        h.set_enabled(false);  // stops this very routine once it suspends
        ++n;
        co_await Wait::NextFrame();
        ++n;
    }(host, after));
    engine.RunFrames(5);
    // The increment after set_enabled still ran, because a routine is stopped only where it waits;
    // the one after the second wait did not.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(host.runningRoutines(), 0);
}

// ---- routines that end with an error --------------------------------------------------

Routine FailsAfter(WaitAwaitable (*wait)(), const char* why) {
    // `why` is kept as a bare pointer for as long as the routine waits, so it must be a string
    // literal or live equally long.
    co_await wait();
    throw std::runtime_error(why);
}

// The shared test main fails the running test for every routine that ends with an error,
// whichever wait it threw after and whether or not it was awaited by another.
TEST_F(Routines, RoutineEndingWithAnErrorFailsTheRunningTest) {
    EXPECT_NONFATAL_FAILURE(host.StartRoutine([]() -> Routine {
        throw std::runtime_error("no oven at once");
        // Never reached, but a body without any co_ keyword would be an ordinary function and
        // throw before StartRoutine was called.
        co_return;
    }()),
                            "a routine ended with an error: no oven at once");
    // Three frames are 0.05 s, enough for a physics step of 0.02 s to end the wait.
    EXPECT_NONFATAL_FAILURE(
        {
            host.StartRoutine(FailsAfter([] { return Wait::FixedStep(); }, "no shelf"));
            engine.RunFrames(3);
        },
        "a routine ended with an error: no shelf");
    EXPECT_NONFATAL_FAILURE(
        {
            host.StartRoutine([]() -> Routine {
                // The error is thrown in the awaited routine and passes through the one awaiting
                // it. The macro demands exactly one failure, so it must not be reported once for
                // each.
                co_await FailsAfter([] { return Wait::NextFrame(); }, "no table");
            }());
            engine.RunFrames(2);
        },
        "no table");
    // Routines that ended with an error no longer count as running.
    EXPECT_EQ(host.runningRoutines(), 0);
}

TEST_F(Routines, ExpectedRoutineErrorsAreCollectedAndMustCome) {
    {
        // While this object lives, errors are gathered in it and do not fail the test. The inner
        // block ends its life before the next check.
        cafe_test::ExpectRoutineErrors expected;
        host.StartRoutine(FailsAfter([] { return Wait::EndOfFrame(); }, "the till is gone"));
        engine.Frame();
        ASSERT_EQ(expected.errors().size(), 1u);
        EXPECT_NE(expected.errors()[0].find("the till is gone"), std::string::npos);
    }
    // The block makes the object and runs no routine, so it closes with nothing gathered, and that
    // is a failure too.
    EXPECT_NONFATAL_FAILURE({ cafe_test::ExpectRoutineErrors expected; },
                            "a routine was expected to end with an error");
}

}  // namespace
