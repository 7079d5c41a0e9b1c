// Tweens on an object moved by its rigid body: every step goes through the body, the end is
// also put on the transform, and a removed body ends the tween quietly.
#include <vector>

#include "engine/tween/motion.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using engine::testing::TweenScene;

namespace {

// Stands in for a rigid body: moves its transform only when asked, as a body does.
struct FakeBody : Component {
    std::vector<Vector3> moves;
    std::vector<Quaternion> turns;
    void MovePosition(Vector3 p) { moves.push_back(p); }
    void MoveRotation(Quaternion q) { turns.push_back(q); }
};

// A body that cannot turn: rotations go to the transform.
struct SlideOnlyBody : Component {
    int moves = 0;
    void MovePosition(Vector3) { ++moves; }
};

using BodyTweens = TweenScene;

TEST_F(BodyTweens, MoveGoesThroughTheBodyAndEndsExactlyOnTheTransform) {
    GameObject& o = Make("car");
    auto& body = o.AddComponent<FakeBody>();
    TweenHandle h = tween::MoveBody(body, {0, 0, 6}, 0.5f);
    engine.RunFrames(10);
    EXPECT_EQ(body.moves.size(), 10u);
    EXPECT_EQ(o.transform().position(), Vector3(0, 0, 0));  // only the body was told
    EXPECT_GT(body.moves.back().z, 0.0f);
    FramesUntilEnded(h);
    EXPECT_EQ(body.moves.back(), Vector3(0, 0, 6));
    EXPECT_EQ(o.transform().position(), Vector3(0, 0, 6));
}

TEST_F(BodyTweens, TopDownPathTurnsTheBodyWhenItCan) {
    GameObject& o = Make("car");
    auto& body = o.AddComponent<FakeBody>();
    tween::MoveBodyPath(body, {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}}, 1,
                        {PathType::Linear, 10, true});
    engine.RunFrames(70);
    ASSERT_FALSE(body.turns.empty());
    EXPECT_NEAR(Angle(body.turns.back(), FromEuler({0, 90, 0})), 0.0f, 1e-3f);
    EXPECT_EQ(o.transform().position(), Vector3(20, 0, 20));
    EXPECT_NEAR(Angle(o.transform().rotation(), FromEuler({0, 90, 0})), 0.0f, 1e-3f);
}

TEST_F(BodyTweens, BodyWithoutRotationTurnsTheTransform) {
    GameObject& o = Make("box");
    auto& body = o.AddComponent<SlideOnlyBody>();
    tween::RotateBody(body, {0, 90, 0}, 0.2f);
    tween::MoveBody(body, {1, 0, 0}, 0.2f);
    engine.RunFrames(5);
    EXPECT_GT(Angle(o.transform().rotation(), Identity()), 1.0f);
    EXPECT_EQ(body.moves, 5);
}

TEST_F(BodyTweens, RemovedBodyEndsTheTweenQuietly) {
    GameObject& o = Make("car");
    auto& body = o.AddComponent<FakeBody>();
    bool called = false;
    TweenHandle h = tween::JumpBody(body, {0, 0, 6}, 1, 1, 0.5f).OnComplete([&] { called = true; });
    engine.RunFrames(5);
    engine.scene().Destroy(body);
    engine.RunFrames(60);
    EXPECT_FALSE(called);
    EXPECT_FALSE(h.active());
    EXPECT_NE(o.transform().position(), Vector3(0, 0, 6));
}

}  // namespace
