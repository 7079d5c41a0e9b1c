// A car driven along its leaving path through a real kinematic rigid body: the body follows
// the path step by step and ends exactly at the last point, facing along the last segment.
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/motion.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using engine::testing::SameRotation;
using engine::testing::TweenScene;

namespace {

using RigidbodyTweens = TweenScene;

TEST_F(RigidbodyTweens, KinematicCarFollowsItsPathThroughTheBody) {
    GameObject& car = Make("car", {2, 0, 2});
    auto& rb = car.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    const Vector3 p = car.transform().position();
    TweenHandle h = tween::MoveBodyPath(rb, {p, p + Vector3(0, 0, 20), p + Vector3(20, 0, 20)}, 2,
                                        {PathType::Linear, 10, true});
    engine.RunSeconds(0.5);
    // Half-way through the first leg (out-quad, a quarter of the time): moved ahead, not sideways.
    EXPECT_GT(car.transform().position().z, p.z + 1);
    EXPECT_FLOAT_EQ(car.transform().position().x, p.x);
    FramesUntilEnded(h);
    EXPECT_EQ(car.transform().position(), p + Vector3(20, 0, 20));
    EXPECT_TRUE(SameRotation(car.transform().rotation(), LookRotation({1, 0, 0})));
    engine.RunSeconds(0.2);  // the body's pending move is the same point: it stays
    EXPECT_EQ(car.transform().position(), p + Vector3(20, 0, 20));
}

}  // namespace
