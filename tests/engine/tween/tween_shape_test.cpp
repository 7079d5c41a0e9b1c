// The shapes of the moves: jumps hop over the straight line, punches and shakes come back,
// rotations take the short way, paths pass through their way-points.
#include <algorithm>
#include <cmath>

#include "engine/tween/kinds.hpp"
#include "engine/tween/motion.hpp"
#include "engine/tween/path.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using engine::testing::TweenScene;

namespace {

class TweenShapes : public TweenScene {
  protected:
    // At 0.01 s a frame, frame counts read as hundredths of a second: 50 frames are the middle of
    // a 1 s tween.
    TweenShapes() : TweenScene(0.01f) {}
};

TEST_F(TweenShapes, JumpHopsItsPowerAboveTheStraightLineHalfWay) {
    Transform& t = Make("o").transform();
    // Linear easing makes half the time half the way; the default out-quad would already be at 0.5
    // * (2 - 0.5) = 0.75. At the middle the straight line is at (2, 1), and the hop adds its full
    // 1.5, giving y = 2.5.
    tween::JumpLocal(t, {4, 2, 0}, 1.5f, 1, 1).SetEase(Ease::Linear);
    engine.RunFrames(50);
    EXPECT_NEAR(t.localPosition().x, 2.0f, 1e-4);
    EXPECT_NEAR(t.localPosition().y, 1.0f + 1.5f, 1e-4);
}

TEST_F(TweenShapes, JumpWithTwoHopsTouchesTheLineBetweenThem) {
    Transform& t = Make("o").transform();
    // Two hops share the 1 s, so each lasts 50 frames. The first peaks around frame 25 and is back
    // on the line at frame 50, where the loop stops.
    tween::JumpLocal(t, {4, 0, 0}, 1, 2, 1).SetEase(Ease::Linear);
    float highest = 0;
    for (int i = 0; i < 50; ++i) {
        engine.Frame();
        highest = std::max(highest, t.localPosition().y);
    }
    EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-4);  // landed between the hops
    EXPECT_NEAR(highest, 1.0f, 1e-3);
}

TEST_F(TweenShapes, PunchSwingsBothWaysAroundTheStartWithFullElasticity) {
    struct Case {
        float elasticity;
        bool goesBelow;
    };
    for (Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.elasticity);
        Transform& t = Make("o").transform();
        t.set_localScale({2, 2, 2});
        TweenHandle h = tween::PunchScale(t, {1, 1, 1}, 1, 3, c.elasticity);
        // Both extremes begin at the resting scale, so lowest stays at 2 unless the punch really
        // dips under it.
        float lowest = 2, highest = 2;
        while (h.active()) {
            engine.Frame();
            lowest = std::min(lowest, t.localScale().x);
            highest = std::max(highest, t.localScale().x);
        }
        EXPECT_GT(highest, 2.5f);
        // One comparison covers both cases: elasticity 1 must swing below the start, and
        // elasticity 0 must not, with 1e-3 of slack for rounding.
        EXPECT_EQ(lowest < 2.0f - 1e-3f, c.goesBelow);
        EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
    }
}

TEST_F(TweenShapes, PulseOfTheMotionEffectsPunchesByTheScaleItself) {
    // The pulse effect punches by the current scale times a factor, one swing, elasticity 1.
    Transform& t = Make("o").transform();
    t.set_localScale({0.5f, 0.5f, 0.5f});
    // The strength is 0.5 * 0.4 = 0.2, so the scale may approach but not reach 0.5 + 0.2 = 0.7,
    // and has to pass 0.6, half of that strength. The 0.6 s take the 60 frames run below.
    tween::PunchScale(t, t.localScale() * 0.4f, 0.6f, 1, 1);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        highest = std::max(highest, t.localScale().x);
    }
    EXPECT_GT(highest, 0.6f);
    EXPECT_LT(highest, 0.7f);
    EXPECT_EQ(t.localScale(), Vector3(0.5f, 0.5f, 0.5f));
}

TEST_F(TweenShapes, ShakeStaysWithinItsStrengthAndReturnsToTheStart) {
    Transform& t = Make("cam", {1, 5, -3}).transform();
    const Vector3 start = t.localPosition();
    TweenHandle h = tween::ShakePosition(t, 1, 0.01f, 10, 90, true);
    float farthest = 0;
    bool moved = false;
    while (h.active()) {
        engine.Frame();
        Vector3 d = t.localPosition() - start;
        // The strength limits each axis separately, so the largest single component is tracked;
        // the length of the offset vector could exceed 0.01 with every axis inside its limit.
        farthest = std::max({farthest, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        moved = moved || d != Vector3(0);
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(farthest, 0.01f + 1e-6f);
    EXPECT_EQ(t.localPosition(), start);
}

TEST_F(TweenShapes, ShakeWithoutRandomnessJoltsStraightBackAndForth) {
    Transform& t = Make("o").transform();
    // Built directly, without the tween system, so that its list of offsets can be examined with
    // no frame run.
    tween_detail::ShakeTween shake(t, 1, Vector3(1), 10, 0, false);
    const auto& o = shake.offsets();
    ASSERT_EQ(o.size(), 11u);
    EXPECT_EQ(o.front(), Vector3(0));
    EXPECT_EQ(o.back(), Vector3(0));
    // The zero offsets at both ends are skipped because their dot product with a neighbour is 0.
    // For i from 2 to 9, each jolt must point almost opposite to the one before it.
    for (std::size_t i = 2; i + 1 < o.size(); ++i) EXPECT_LT(glm::dot(o[i], o[i - 1]), -0.99f);
}

TEST_F(TweenShapes, RotationTakesTheShortWayRound) {
    Transform& t = Make("o").transform();
    t.set_localEulerAngles({0, 350, 0});
    tween::RotateLocal(t, {0, 10, 0}, 1).SetEase(Ease::Linear);
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        engine.Frame();
        widest = std::max(widest, Angle(t.localRotation(), FromEuler({0, 350, 0})));
    }
    // From 350 to 10 degrees is 20 the short way and 340 the long way. Going the long way would
    // pass the opposite side, far more than 20 degrees from the start.
    EXPECT_LE(widest, 20.0f + 1e-3f);
    EXPECT_NEAR(Angle(t.localRotation(), FromEuler({0, 10, 0})), 0.0f, 1e-3f);
}

// ---- paths ---------------------------------------------------------------------------

TEST(PathGeometry, PassesExactlyThroughEachWaypoint) {
    for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
        Path p({{0, 0, 0}, {2, 0, 3}, {-1, 1, 6}}, type, 10);
        for (int i = 0; i < 3; ++i) {
            Vector3 expected =
                std::vector<Vector3>{{0, 0, 0}, {2, 0, 3}, {-1, 1, 6}}[static_cast<std::size_t>(i)];
            // The comparison is exact, so turning a way-point into a parameter and back may not
            // lose even a rounding step.
            EXPECT_EQ(p.PointAt(p.ParameterOfPoint(i)), expected) << "point " << i;
        }
        EXPECT_EQ(p.PointAt(1.0f), Vector3(-1, 1, 6));
        EXPECT_EQ(p.PointAt(0.0f), Vector3(0, 0, 0));
    }
}

TEST(PathGeometry, IsTravelledAtAnEvenSpeed) {
    Path p({{0, 0, 0}, {1, 0, 0}, {1, 0, 3}}, PathType::Linear, 10);
    EXPECT_FLOAT_EQ(p.length(), 4.0f);
    EXPECT_FLOAT_EQ(p.ParameterOfPoint(1), 0.25f);
    // The legs are 1 and 3 long, 4 in total, so way-point 1 lies at 1/4. Parameter 0.625 is 2.5
    // units along: the whole first leg and 1.5 of the second, hence (1, 0, 1.5).
    EXPECT_TRUE(ApproxEqual(p.PointAt(0.625f), Vector3(1, 0, 1.5f)));
}

TEST(PathGeometry, CurvedPathBendsWhereTheLinearOneGoesStraight) {
    std::vector<Vector3> pts{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    Path straight(pts, PathType::Linear, 10), curved(pts, PathType::CatmullRom, 10);
    // Half way along the first segment the straight path is on the X axis; the curve swings off it.
    EXPECT_NEAR(straight.PointAt(straight.ParameterOfPoint(1) * 0.5f).z, 0.0f, 1e-5);
    EXPECT_GT(std::abs(curved.PointAt(curved.ParameterOfPoint(1) * 0.5f).z), 0.05f);
    // Three points make two segments of 10 samples each, plus the starting point: 21.
    EXPECT_EQ(curved.samples().size(), 21u);
}

TEST(PathGeometry, PathWhoseFirstWaypointIsTheStartStillHasADirection) {
    Path p({{1, 0, 1}, {1, 0, 1}, {1, 0, 21}}, PathType::Linear, 10);
    // The first segment has no length and so no direction of its own; the answer has to come from
    // the next one, which runs along +Z. The empty segment adds nothing to the length either, so
    // half of 20 puts z at 1 + 10 = 11.
    EXPECT_EQ(p.DirectionAt(0), Vector3(0, 0, 1));
    EXPECT_EQ(p.PointAt(0.5f), Vector3(1, 0, 11));
}

TEST_F(TweenShapes, ObjectOnAPathPassesThroughBothWaypoints) {
    for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
        SCOPED_TRACE(static_cast<int>(type));
        Transform& t = Make("pack", {0, 0, 0}).transform();
        const Vector3 w{3, 4, 0}, end{6, 0, 0};
        // The object's own position is the start, so the linear path has legs of 5 and 5. One
        // frame covers about 10 * 0.01 / 0.7 = 0.143, and some frame therefore falls within half
        // of that, 0.071, of the bend.
        TweenHandle h = tween::MovePath(t, {w, end}, 0.7f, {type, 10, false}).SetEase(Ease::Linear);
        float nearest = 1e9f;
        while (h.active()) {
            engine.Frame();
            nearest = std::min(nearest, Magnitude(t.position() - w));
        }
        // Frames are 0.01 s of a 0.7 s path about 10 long: no frame is further than 0.08 on.
        EXPECT_LT(nearest, 0.08f);
        EXPECT_EQ(t.position(), end);
    }
}

TEST_F(TweenShapes, TopDownPathTurnsTheObjectAlongItInTheHorizontalPlane) {
    Transform& car = Make("car", {0, 0, 0}).transform();
    // The car's own leaving path: ahead 20, then 20 to the right, starting at itself.
    tween::MovePath(car, {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}}, 7, {PathType::Linear, 10, true});
    engine.SetFixedFrameTime(0.05f);
    // 20 frames of 0.05 s are 1 s of 7. Out-quad gives 1/7 * (2 - 1/7), about 0.27 of the 40
    // units, so the car is near 10.6 and still on the first leg. The 200 frames after that are 10
    // s, enough to finish.
    engine.RunFrames(20);
    EXPECT_TRUE(ApproxEqual(Normalized(car.forward()), Vector3(0, 0, 1)));
    engine.RunFrames(200);
    EXPECT_EQ(car.position(), Vector3(20, 0, 20));
    EXPECT_NEAR(car.forward().x, 1.0f, 1e-5);
    EXPECT_NEAR(car.forward().y, 0.0f, 1e-5);
}

TEST_F(TweenShapes, LocalPathFollowsTheParent) {
    GameObject& holder = Make("holder", {100, 0, 0});
    Transform& t = Make("child", {0, 0, 0}, &holder.transform()).transform();
    tween::MoveLocalPath(t, {{0, 1, 0}, {0, 1, 1}}, 0.2f);
    engine.RunFrames(25);
    EXPECT_EQ(t.localPosition(), Vector3(0, 1, 1));
    // The parent is unrotated at x = 100, so the world position is simply the local end plus that
    // offset.
    EXPECT_EQ(t.position(), Vector3(100, 1, 1));
}

}  // namespace
