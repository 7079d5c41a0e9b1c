// Every kind of tween: where it ends, in which frame, under a frozen clock, with callbacks,
// when its target goes away, and side by side with others.
#include <cmath>
#include <functional>
#include <string>

#include "engine/tween/motion.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using engine::testing::TweenScene;

namespace {

// One kind of tween, started on a child object (parented, so world and local differ), and
// the exact value it must leave.
struct KindCase {
    std::string name;
    // The duration is left open so that one test body can start every kind with the same length
    // and count its frames alike.
    std::function<TweenHandle(Transform&, float duration)> start;
    std::function<bool(const Transform&)> atEnd;
};

// The components are binary fractions that a float holds exactly, which lets the local end
// positions be compared with ==. Each differs from the child's start of (1, 2, 3), so a tween that
// did nothing would not pass.
const Vector3 kEnd{3.25f, -1.5f, 7.125f};
const Vector3 kEuler{0, 90, 0};

std::vector<KindCase> Kinds() {
    return {
        {"Move", [](Transform& t, float d) { return tween::Move(t, kEnd, d); },
         [](const Transform& t) {
             // A world position is converted through the rotated parent and back, which can cost a
             // rounding step, so a near match is accepted here and for Jump.
             return t.position() == kEnd || ApproxEqual(t.position(), kEnd);
         }},
        {"MoveLocal", [](Transform& t, float d) { return tween::MoveLocal(t, kEnd, d); },
         [](const Transform& t) { return t.localPosition() == kEnd; }},
        {"JumpLocal", [](Transform& t, float d) { return tween::JumpLocal(t, kEnd, 2, 3, d); },
         [](const Transform& t) { return t.localPosition() == kEnd; }},
        {"Jump", [](Transform& t, float d) { return tween::Jump(t, kEnd, 2, 1, d); },
         [](const Transform& t) { return ApproxEqual(t.position(), kEnd); }},
        {"RotateLocal", [](Transform& t, float d) { return tween::RotateLocal(t, kEuler, d); },
         [](const Transform& t) { return t.localRotation() == glm::normalize(FromEuler(kEuler)); }},
        {"Rotate", [](Transform& t, float d) { return tween::Rotate(t, kEuler, d); },
         [](const Transform& t) {
             // The world rotation is composed from parent and child, so it is compared with a
             // tolerance and for either sign of the quaternion; the local one above can be
             // compared exactly.
             return engine::testing::SameRotation(t.rotation(), FromEuler(kEuler));
         }},
        {"Scale",
         [](Transform& t, float d) {
             return tween::Scale(t, {2, 0.5f, 3}, d);
         },
         [](const Transform& t) { return t.localScale() == Vector3(2, 0.5f, 3); }},
        {"PunchScale",
         [](Transform& t, float d) {
             // A punch ends where it began, at scale 1, and a shake likewise at the child's first
             // position. Their end checks still mean something because the callers also require
             // that the check fails while the tween is running.
             return tween::PunchScale(t, {0.8f, 0.8f, 0.8f}, d, 1, 1);
         },
         [](const Transform& t) { return t.localScale() == Vector3(1, 1, 1); }},
        {"ShakePosition",
         [](Transform& t, float d) { return tween::ShakePosition(t, d, 0.5f, 10, 90, true); },
         [](const Transform& t) { return t.localPosition() == Vector3(1, 2, 3); }},
        {"MoveLocalPathLinear",
         [](Transform& t, float d) {
             return tween::MoveLocalPath(t, {{0, 0, 0}, kEnd}, d, {PathType::Linear, 10, false});
         },
         [](const Transform& t) { return t.localPosition() == kEnd; }},
        {"MoveLocalPathCurved",
         [](Transform& t, float d) {
             // The last option also turns the child along the curve, but the end check looks at
             // its position only.
             return tween::MoveLocalPath(t, {{5, 0, 0}, kEnd}, d, {PathType::CatmullRom, 10, true});
         },
         [](const Transform& t) { return t.localPosition() == kEnd; }},
    };
}

class TweenKinds : public TweenScene {
  protected:
    // Each call makes a fresh parent and child, so no kind inherits the pose or the tweens of the
    // one before. The parent is both moved and turned, which keeps world and local values apart.
    Transform& Child() {
        GameObject& parent = Make("parent", {10, 0, -4});
        parent.transform().set_localEulerAngles({0, 30, 0});
        return Make("child", {1, 2, 3}, &parent.transform()).transform();
    }
};

TEST_F(TweenKinds, EveryKindEndsExactlyAtItsEndValueInTheFrameItsDurationHasPassed) {
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Transform& t = Child();
        engine.Frame();
        TweenHandle h = k.start(t, 0.5f);
        ASSERT_TRUE(h.active());
        // 0.5 s at 60 frames a second: 30 frames; still running after 29.
        engine.RunFrames(29);
        EXPECT_TRUE(h.active());
        EXPECT_FALSE(k.atEnd(t)) << "already at the end before its time";
        engine.Frame();
        EXPECT_FALSE(h.active());
        EXPECT_TRUE(k.atEnd(t));
        engine.RunFrames(5);  // an ended tween writes nothing more
        EXPECT_TRUE(k.atEnd(t));
    }
}

TEST_F(TweenKinds, EveryKindStandsStillWhileTheTimeScaleIsZero) {
    for (const KindCase& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Transform& t = Child();
        engine.Frame();
        TweenHandle h = k.start(t, 0.5f);
        engine.RunFrames(10);
        const Vector3 p = t.localPosition(), s = t.localScale();
        const Quaternion q = t.localRotation();
        // The time scale is shared by the whole program, so it has to be set back to 1 below
        // before the next kind runs. The checks in between are EXPECTs, which do not leave the
        // function, so a failing one cannot skip that.
        Time::set_timeScale(0);
        engine.RunFrames(100);
        EXPECT_TRUE(h.active());
        EXPECT_EQ(t.localPosition(), p);
        EXPECT_EQ(t.localScale(), s);
        EXPECT_EQ(t.localRotation(), q);
        Time::set_timeScale(1);
        // 10 of the 30 frames were used before the freeze. Exactly 20 remain only if none of the
        // 100 frozen frames counted towards the duration.
        EXPECT_EQ(FramesUntilEnded(h), 20);
        EXPECT_TRUE(k.atEnd(t));
    }
}

class TweenTiming : public TweenScene, public ::testing::WithParamInterface<float> {
  protected:
    TweenTiming() : TweenScene(GetParam()) {}
};

TEST_P(TweenTiming, EndsInTheFirstFrameAtWhichItsDurationHasPassed) {
    const float dt = GetParam();
    for (float duration : {0.2f, 0.5f, 1.0f, 0.35f}) {
        SCOPED_TRACE(duration);
        Transform& t = Make("o").transform();
        TweenHandle h = tween::MoveLocal(t, {1, 0, 0}, duration);
        const double started = Time::time();
        int frames = FramesUntilEnded(h);
        const double passed = Time::time() - started;
        // The two bounds single out one frame: the duration has passed now and had not one frame
        // earlier. With frames of 0.3 s and a duration of 0.5 s that is frame 2, as 0.6 >= 0.5 and
        // 0.3 < 0.5. The 1e-5 absorbs rounding in the summed frame times.
        EXPECT_GE(passed, duration - 1e-5);
        EXPECT_LT(passed - dt, duration - 1e-5)
            << "ended a frame late after " << frames << " frames";
    }
}

// The first step sizes mostly divide the durations evenly, while 0.3 s divides none of them and is
// longer than the whole 0.2 s tween, which must then end in its first frame.
INSTANTIATE_TEST_SUITE_P(FrameTimes, TweenTiming,
                         ::testing::Values(1.0f / 60.0f, 0.02f, 0.1f, 0.3f));

using TweenBasics = TweenScene;

TEST_F(TweenBasics, DoesNotMoveInTheFrameItStartsIn) {
    Transform& t = Make("o").transform();
    engine.Frame();
    struct Starter : Behaviour {
        void Update() override { tween::MoveLocal(transform(), {10, 0, 0}, 1); }
    };
    auto& s = t.gameObject().AddComponent<Starter>();
    engine.Frame();  // Update starts it; the same frame's tween step leaves it alone
    EXPECT_EQ(t.localPosition(), Vector3(0, 0, 0));
    // The component starts a tween in every Update, so it is disabled to leave just the one from
    // the previous frame, which now takes its first step.
    s.set_enabled(false);
    engine.Frame();
    EXPECT_GT(t.localPosition().x, 0.0f);
}

TEST_F(TweenBasics, DefaultEaseIsOutQuad) {
    Transform& t = Make("o").transform();
    // Quarter-second frames of a 1 s tween put progress at 0.25 and 0.5, where out-quad is easy to
    // work out; the second gives 0.5 * (2 - 0.5) = 0.75.
    engine.SetFixedFrameTime(0.25f);
    tween::MoveLocal(t, {8, 0, 0}, 1);
    engine.Frame();
    EXPECT_FLOAT_EQ(t.localPosition().x, 8 * 0.4375f);  // 0.25 * (2 - 0.25)
    engine.Frame();
    EXPECT_FLOAT_EQ(t.localPosition().x, 8 * 0.75f);
}

TEST_F(TweenBasics, OnCompleteRunsOnceAfterTheEndValueIsWritten) {
    Transform& t = Make("o").transform();
    int calls = 0;
    // Starts at -1 on every axis, neither the start nor the end of the move, so the final
    // comparison also shows that the callback wrote it.
    Vector3 seen{-1};
    TweenHandle h = tween::MoveLocal(t, {2, 0, 0}, 0.1f).OnComplete([&] {
        ++calls;
        seen = t.localPosition();
    });
    engine.RunFrames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, Vector3(2, 0, 0));
    EXPECT_FALSE(h.active());
}

TEST_F(TweenBasics, CallbackMayStartTheNextTweenOnTheSameObject) {
    Transform& t = Make("o").transform();
    bool second = false;
    tween::MoveLocal(t, {1, 0, 0}, 0.1f).OnComplete([&] {
        // This starts a tween while the system is in the middle of completing another, so its
        // collection of tweens has to cope with growing at that moment. Two runs of 6 frames fit
        // well inside the 20 below.
        tween::MoveLocal(t, {1, 5, 0}, 0.1f).OnComplete([&] { second = true; });
    });
    engine.RunFrames(20);
    EXPECT_TRUE(second);
    EXPECT_EQ(t.localPosition(), Vector3(1, 5, 0));
}

TEST_F(TweenBasics, KillStopsWhereItIsWithoutCallingBack) {
    Transform& t = Make("o").transform();
    bool called = false;
    TweenHandle h = tween::MoveLocal(t, {6, 0, 0}, 1).OnComplete([&] { called = true; });
    engine.RunFrames(10);
    h.Kill();
    // 10 of 60 frames at out-quad give 1/6 * (2 - 1/6), about 0.31, so x is near 1.8: clearly
    // between the ends, which tells a stop in place from a jump to either of them.
    const Vector3 p = t.localPosition();
    engine.RunFrames(100);
    EXPECT_FALSE(called);
    EXPECT_FALSE(h.active());
    EXPECT_EQ(t.localPosition(), p);
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 6.0f);
}

TEST_F(TweenBasics, KillWithCompleteJumpsToTheEndAndCallsBack) {
    Transform& t = Make("o").transform();
    int called = 0;
    TweenHandle h = tween::Scale(t, {4, 4, 4}, 1).OnComplete([&] { ++called; });
    engine.RunFrames(3);
    h.Kill(true);
    // Checked with no frame in between: the end value and the callback both happen inside Kill
    // itself.
    EXPECT_EQ(t.localScale(), Vector3(4, 4, 4));
    EXPECT_EQ(called, 1);
    // The handle has already ended, so a second completing kill must neither throw nor count the
    // callback again.
    h.Kill(true);
    engine.RunFrames(100);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenBasics, DestroyedTargetEndsQuietlyWithoutCallingBack) {
    GameObject& o = Make("o");
    bool called = false;
    TweenHandle move =
        tween::MoveLocal(o.transform(), {6, 0, 0}, 0.5f).OnComplete([&] { called = true; });
    TweenHandle punch =
        tween::PunchScale(o.transform(), {1, 1, 1}, 0.5f).OnComplete([&] { called = true; });
    engine.RunFrames(5);
    engine.scene().Destroy(o);
    engine.Frame();  // destroyed at the end of this frame
    // The tweens had 25 of their 30 frames left, so 60 more would have brought any survivor to its
    // end and its callback.
    engine.RunFrames(60);
    EXPECT_FALSE(called);
    EXPECT_FALSE(move.active());
    EXPECT_FALSE(punch.active());
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenBasics, KillAllOnATargetLeavesOtherObjectsAlone) {
    Transform& a = Make("a").transform();
    Transform& b = Make("b").transform();
    tween::MoveLocal(a, {1, 0, 0}, 1);
    tween::Scale(a, {2, 2, 2}, 1);
    TweenHandle other = tween::MoveLocal(b, {1, 0, 0}, 1);
    EXPECT_EQ(tweens().CountOn(a), 2);
    // KillAll returns how many tweens it ended, here the move and the scale on a, and leaves b's
    // out of the count.
    EXPECT_EQ(tweens().KillAll(a), 2);
    EXPECT_EQ(tweens().CountOn(a), 0);
    EXPECT_TRUE(other.active());
}

TEST_F(TweenBasics, TweensOnDifferentValuesOfOneObjectRunSideBySide) {
    Transform& t = Make("o").transform();
    TweenHandle m = tween::MoveLocal(t, {0, 3, 0}, 0.5f);
    TweenHandle s = tween::Scale(t, {2, 2, 2}, 0.25f);
    TweenHandle r = tween::RotateLocal(t, {0, 180, 0}, 0.4f);
    // The shortest of the three, the scale, needs 15 frames, so all are still under way at frame
    // 10. After 40 frames the longest, with 30, has ended too.
    engine.RunFrames(10);
    EXPECT_GT(t.localPosition().y, 0.0f);
    EXPECT_GT(t.localScale().x, 1.0f);
    EXPECT_GT(Angle(t.localRotation(), Identity()), 1.0f);
    engine.RunFrames(30);
    EXPECT_EQ(t.localPosition(), Vector3(0, 3, 0));
    EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(t.localRotation(), glm::normalize(FromEuler({0, 180, 0})));
}

TEST_F(TweenBasics, LaterTweenOnTheSameValueDecidesWhenBothEndTogether) {
    Transform& t = Make("o").transform();
    tween::MoveLocal(t, {5, 0, 0}, 0.5f);
    // Both moves end in the same frame and write the same value, so the result depends on the
    // order of the steps: the one started later has to write last.
    tween::JumpLocal(t, {0, 0, 5}, 1, 1, 0.5f);
    engine.RunFrames(31);
    EXPECT_EQ(t.localPosition(), Vector3(0, 0, 5));
}

TEST_F(TweenBasics, ItemHoppedTwiceInQuickSuccessionEndsWhereTheLaterHopEnds) {
    Transform& t = Make("item").transform();
    tween::JumpLocal(t, {0, 1, 0}, 0.1f, 1, 0.2f);
    engine.RunFrames(3);
    tween::JumpLocal(t, {0, 2.5f, 0}, 0.1f, 1, 0.2f);
    // A hop of 0.2 s takes 12 frames. By frame 13 the first is over while the second has done 10
    // of its own, so the first hop's end value must not be what remains on the item.
    engine.RunFrames(10);  // the first has ended by now, the second not yet
    EXPECT_NE(t.localPosition(), Vector3(0, 1, 0));
    engine.RunFrames(10);
    EXPECT_EQ(t.localPosition(), Vector3(0, 2.5f, 0));
}

TEST_F(TweenBasics, YoyoLoopsComeBackToTheStartAfterAnEvenCount) {
    struct Case {
        int loops;
        LoopType type;
        float endX;
    };
    // A yoyo pass turns round each time: after 2 passes x is back at 0, after 3 it is at 4.
    // Restart begins each pass at 0 and so finishes at 4 whatever the count.
    for (Case c :
         {Case{2, LoopType::Yoyo, 0}, Case{3, LoopType::Yoyo, 4}, Case{3, LoopType::Restart, 4}}) {
        SCOPED_TRACE(c.loops);
        Transform& t = Make("o").transform();
        TweenHandle h = tween::MoveLocal(t, {4, 0, 0}, 0.25f).SetLoops(c.loops, c.type);
        int frames = FramesUntilEnded(h);
        // One pass of 0.25 s is 15 frames, so 3 loops must take 45: changing from one pass to the
        // next may not cost a frame.
        EXPECT_EQ(frames, 15 * c.loops);
        EXPECT_EQ(t.localPosition(), Vector3(c.endX, 0, 0));
    }
}

TEST_F(TweenBasics, EndlessLoopRunsUntilKilled) {
    Transform& t = Make("o").transform();
    bool called = false;
    TweenHandle h = tween::Scale(t, {2, 2, 2}, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        called = true;
    });
    // 600 frames are 10 s, or a hundred passes of 0.1 s, without the loop count of -1 running out.
    engine.RunFrames(600);
    EXPECT_TRUE(h.active());
    h.Kill();
    EXPECT_FALSE(called);
}

TEST_F(TweenBasics, TemplateObjectStartsNothing) {
    GameObject& tmpl = engine.scene().CreateTemplate("t");
    TweenHandle h = tween::MoveLocal(tmpl.transform(), {1, 0, 0}, 1);
    // The handle is already inactive when it is returned, before any frame has run.
    EXPECT_FALSE(h.active());
    engine.RunFrames(100);
    EXPECT_EQ(tmpl.transform().localPosition(), Vector3(0, 0, 0));
}

TEST_F(TweenBasics, ZeroDurationLandsInTheNextFrame) {
    Transform& t = Make("o").transform();
    bool called = false;
    tween::MoveLocal(t, {1, 1, 1}, 0).OnComplete([&] { called = true; });
    // A single frame must both write the end value and call back, although there is no duration to
    // divide the elapsed time by.
    engine.Frame();
    EXPECT_TRUE(called);
    EXPECT_EQ(t.localPosition(), Vector3(1, 1, 1));
}

TEST_F(TweenBasics, FloatTweenDrivesAValueAndEndsWithItsOwner) {
    GameObject& o = Make("o");
    struct Holder : Behaviour {
        float value = 0;
    };
    auto& h = o.AddComponent<Holder>();
    // The setter keeps a reference to the component, so it may only run while that component
    // exists. Passing h as the first argument names it as the owner the tween is bound to.
    TweenHandle tw = tween::Float(h, 0, 10, 0.5f, [&h](float v) { h.value = v; });
    engine.RunFrames(15);
    EXPECT_GT(h.value, 0.0f);
    EXPECT_LT(h.value, 10.0f);
    engine.RunFrames(15);
    // Compared exactly: after 15 + 15 = 30 frames the setter must have received the end value 10
    // itself, not an interpolated value close to it.
    EXPECT_EQ(h.value, 10.0f);
    EXPECT_FALSE(tw.active());
}

}  // namespace
