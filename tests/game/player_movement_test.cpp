// The player's walk under the joystick (through its agent only: re-aimed every held frame,
// the path cleared once on release, inverted, frozen by the mini-games), the running flag of
// every character model, and the mouse-driven test character.
#include "game/core/player_movement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/character_anim_manager.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/stickman_controller.hpp"

using namespace engine;
using namespace cafe;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

::testing::AssertionResult NearXZ(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.z << ") in X and Z";
}

// The cafe's own player and joystick (from their templates) on a wide walkable floor.
class PlayerWalk : public ::testing::Test {
  protected:
    PlayerWalk() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(kFrame);
        Joystick::SetHeld({0, 0});
        Build();
    }
    ~PlayerWalk() override {
        Joystick::SetHeld({0, 0});
        Prefs::Use(nullptr);
    }

    Scene& scene() { return engine.scene(); }

    // A fresh cafe floor with the player standing at the origin; its start steps have run.
    void Build() {
        engine.NewScene();
        GameObject& floor = scene().Create("Floor");
        NavFloor& f = floor.AddComponent<NavFloor>();
        f.center = {0, -0.05f, 0};
        f.size = {60, 0.1f, 60};
        GameObject& pad = Instantiate(files.Template(scene(), "Joystick"));
        stick = pad.GetComponentInChildren<Joystick>();
        player = &Instantiate(files.Template(scene(), "Player"), Vector3{0, 0, 0}, Identity());
        movement = player->GetComponent<PlayerMovement>();
        agent = player->GetComponent<NavAgent>();
        model = player->Find("Model")->GetComponent<CharacterAnimManager>();
        engine.Frame();
    }

    Vector3 At() const { return player->transform().position(); }
    // Where the stick at `direction` puts the destination from `from`.
    Vector3 Ahead(Vector3 from, Vector2 direction, float sign = 1) const {
        return from + Vector3(direction.x, 0, direction.y) * movement->mult * sign;
    }

    Engine engine;
    MemoryStore store;
    SceneFiles files;
    Joystick* stick = nullptr;
    GameObject* player = nullptr;
    PlayerMovement* movement = nullptr;
    NavAgent* agent = nullptr;
    CharacterAnimManager* model = nullptr;
};

TEST_F(PlayerWalk, ThePlayerTemplateSteersItsOwnAgentWithTheScenesJoystick) {
    ASSERT_NE(movement, nullptr);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(movement->agent.get(), agent);
    EXPECT_EQ(movement->joystick.get(), stick);
    EXPECT_TRUE(movement->stay);
    EXPECT_EQ(player->layer(), 3);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->agent.get(), agent);
    ASSERT_NE(model->anim.get(), nullptr);
    EXPECT_GE(model->anim->layerCountNow(), 2);

    // Zones see the player by its capsule on layer 3, which moves with a kinematic body.
    const CapsuleCollider* capsule = player->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FALSE(capsule->isTrigger());
    const Rigidbody* body = player->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(capsule->attachedRigidbody(), body);

    // The carried stack sits on a holder right under the character and knows it is the player's.
    const PickUpObjects* stack = player->GetComponentInChildren<PickUpObjects>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->transform().parent(), &player->transform());
    EXPECT_TRUE(stack->isPlayer);
    EXPECT_EQ(stack->anim.get(), model->anim.get());
    EXPECT_GT(stack->holderHeight, 0);
}

TEST_F(PlayerWalk, HoldingTheJoystickReAimsTheDestinationEveryFrame) {
    const std::vector<Vector2> deflections = {{1, 0}, {0, 0.3f}, {-0.6f, 0.8f}, {0.2f, -0.2f}};
    for (Vector2 d : deflections) {
        SCOPED_TRACE(::testing::Message() << "joystick at (" << d.x << ", " << d.y << ")");
        Build();
        Joystick::SetHeld(d);
        for (int frame = 0; frame < 60; ++frame) {
            const Vector3 before = At();
            engine.Frame();
            ASSERT_TRUE(NearXZ(agent->destination(), Ahead(before, d))) << "frame " << frame;
            ASSERT_FALSE(movement->stay);
        }
        // However far the stick is pushed, the character walks at the agent's own speed in
        // the stick's direction.
        const Vector3 v = agent->velocity();
        EXPECT_NEAR(Magnitude(v), agent->speed, 0.05f);
        const Vector3 want = Normalized(Vector3(d.x, 0, d.y));
        EXPECT_NEAR(glm::dot(Normalized(v), want), 1.0f, 1e-3f);
        Joystick::SetHeld({0, 0});
    }
}

TEST_F(PlayerWalk, ReleasingTheJoystickClearsThePathOnceNotOnEveryReleasedFrame) {
    Joystick::SetHeld({1, 0});
    engine.RunFrames(20);
    ASSERT_GT(Magnitude(agent->velocity()), 0);
    Joystick::SetHeld({0, 0});
    engine.Frame();
    EXPECT_TRUE(movement->stay);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->velocity(), Vector3(0, 0, 0));
    const Vector3 stoppedAt = At();
    engine.RunFrames(5);
    EXPECT_EQ(At(), stoppedAt);

    // With the stick still released, a destination given from outside is walked to the end:
    // a released frame does not clear the path again.
    const Vector3 target{-4, 0, 3};
    movement->GoTo(target);
    EXPECT_TRUE(movement->stay);
    engine.RunSeconds(3);
    EXPECT_TRUE(NearXZ(At(), target, 0.05f));
    EXPECT_TRUE(movement->stay);

    // The next push replaces that destination.
    movement->GoTo(Vector3{10, 0, 10});
    Joystick::SetHeld({0, 1});
    const Vector3 before = At();
    engine.Frame();
    EXPECT_TRUE(NearXZ(agent->destination(), Ahead(before, {0, 1})));
    EXPECT_FALSE(movement->stay);
}

TEST_F(PlayerWalk, InvertedJoystickPushedUpWalksTowardNegativeZ) {
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted" : "not inverted");
        Build();
        movement->invert = invert;
        Joystick::SetHeld({0, 1});
        const Vector3 before = At();
        engine.Frame();
        EXPECT_TRUE(NearXZ(agent->destination(), Ahead(before, {0, 1}, invert ? -1.0f : 1.0f)));
        engine.RunSeconds(1);
        EXPECT_NEAR(At().x, 0, 1e-3f);
        if (invert)
            EXPECT_LT(At().z, -3);
        else
            EXPECT_GT(At().z, 3);
        Joystick::SetHeld({0, 0});
    }
}

TEST_F(PlayerWalk, MiniGameFreezeWalksToTheGivenPointWhileTheStickIsHeld) {
    Joystick::SetHeld({1, 0});
    engine.RunFrames(20);
    const Vector3 last = agent->destination();

    // Switched off, the component leaves the agent to walk on to its last destination.
    movement->set_enabled(false);
    engine.RunSeconds(2);
    EXPECT_TRUE(NearXZ(At(), last, 0.05f));
    EXPECT_EQ(agent->velocity(), Vector3(0, 0, 0));
    EXPECT_FALSE(movement->stay);

    // The mini-game sends the player beside its station; the held stick is re-centred and
    // does not steer the frozen player.
    const Vector3 station{2, 0, 5};
    movement->GoTo(station);
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    engine.RunSeconds(3);
    EXPECT_TRUE(NearXZ(At(), station, 0.05f));

    // At the end it is switched on again and told to stay where it is; the stick steers again.
    Joystick::SetHeld({0, 0});
    movement->set_enabled(true);
    movement->GoTo(player->transform());
    engine.RunFrames(3);
    EXPECT_TRUE(NearXZ(At(), station, 0.05f));
    EXPECT_EQ(agent->velocity(), Vector3(0, 0, 0));
    EXPECT_TRUE(movement->stay);
}

TEST_F(PlayerWalk, GoToByNameTakesAnObjectsPosition) {
    GameObject& mark = scene().Create("Mark");
    mark.transform().set_position({3, 0, -2});
    ASSERT_TRUE(Registry::Call(*movement, "GoTo", nullptr, &mark));
    engine.RunSeconds(2);
    EXPECT_TRUE(NearXZ(At(), {3, 0, -2}, 0.05f));
}

// ---- the running flag ---------------------------------------------------------------------

TEST_F(PlayerWalk, IsRunningTurnsFalseOnlyWhenTheAgentStandsExactlyStill) {
    Animator& anim = *model->anim;
    agent->autoBraking = true;
    agent->acceleration = 8;
    movement->GoTo(Vector3{0, 0, 4});
    // The model reads the speed the agent had after the previous frame's navigation step.
    float previous = 0;
    bool ranSlowly = false;
    for (int frame = 0; frame < 240; ++frame) {
        engine.Frame();
        ASSERT_EQ(model->agentVelocity, previous) << "frame " << frame;
        ASSERT_EQ(anim.GetBool("isRunning"), previous != 0) << "frame " << frame;
        ASSERT_EQ(model->run, previous != 0);
        if (previous > 0 && previous < 0.2f) ranSlowly = true;
        previous = Magnitude(agent->velocity());
    }
    EXPECT_TRUE(ranSlowly) << "the agent never braked below 0.2 m/s before stopping";
    EXPECT_FALSE(anim.GetBool("isRunning"));
    EXPECT_TRUE(NearXZ(At(), {0, 0, 4}, 0.05f));
}

TEST_F(PlayerWalk, TheRunningFlagIsWrittenOnlyWhenItFlips) {
    Animator& anim = *model->anim;
    Joystick::SetHeld({1, 0});
    engine.RunFrames(10);
    ASSERT_TRUE(anim.GetBool("isRunning"));
    anim.SetBool("isRunning", false);  // someone else's write, while the run goes on
    engine.RunFrames(10);
    EXPECT_FALSE(anim.GetBool("isRunning"));
    Joystick::SetHeld({0, 0});
    engine.RunFrames(3);
    anim.SetBool("isRunning", true);
    engine.RunFrames(3);
    EXPECT_TRUE(anim.GetBool("isRunning"));
}

TEST(CharacterAnimManagerClips, ActionClipCallsTheCentreAndTheEndOnTheModel) {
    Log::SetEcho(false);
    Engine engine;
    engine.SetFixedFrameTime(kFrame);
    GameObject& cook = engine.scene().Create("Cook");
    cook.AddComponent<NavAgent>();
    GameObject& modelObject = engine.scene().Create("Model", &cook.transform());
    modelObject.SetActive(false);
    Animator& anim = modelObject.AddComponent<Animator>();
    anim.defaultState = "Idle";
    ClipEvent centre, end;
    centre.time = 0.5f;
    centre.method = "AnimationCenter";
    end.time = 1.0f;
    end.method = "StopAnim";
    anim.states = {{"Idle", 1, true, 0, 1, {}}, {"Cook", 1, false, 0, 1, {centre, end}}};
    CharacterAnimManager& model = modelObject.AddComponent<CharacterAnimManager>();
    modelObject.SetActive(true);
    engine.Frame();
    ASSERT_EQ(model.anim.get(), &anim);
    ASSERT_EQ(model.agent.get(), cook.GetComponent<NavAgent>());

    model.isAnimation = true;
    anim.Play("Cook");
    engine.RunSeconds(0.7);
    EXPECT_TRUE(model.isAnimationCenter);
    EXPECT_TRUE(model.isAnimation);
    engine.RunSeconds(0.5);
    EXPECT_FALSE(model.isAnimation);
}

// ---- the test character -------------------------------------------------------------------

class Stickman : public ::testing::Test {
  protected:
    Stickman() {
        Log::SetEcho(false);
        engine.SetFixedFrameTime(kFrame);
        Input::SetPointerButton(0, false);
        Input::SetPointerPosition({500, 500});
        GameObject& o = engine.scene().Create("Stickman");
        o.transform().set_position({1, 0.5f, 1});
        anim = &o.AddComponent<Animator>();
        anim->defaultState = "Idle";
        anim->states = {{"Idle", 1, true, 0, 1, {}}, {"Walk Forwards", 1, true, 0, 1, {}}};
        walker = &o.AddComponent<StickmanController>();
        walker->_animator = anim;
        engine.Frame();
    }
    Transform& body() { return walker->transform(); }
    // Moves the pointer by `pixels` and runs the frame that reads it.
    void MovePointer(Vector2 pixels) {
        pointer += pixels;
        Input::SetPointerPosition(pointer);
        engine.Frame();
    }
    Engine engine;
    Animator* anim = nullptr;
    StickmanController* walker = nullptr;
    Vector2 pointer{500, 500};
};

TEST_F(Stickman, PrimaryButtonWalksForwardAtItsSpeedAndReleaseGoesBackToIdle) {
    walker->axes = StickmanController::RotationAxis::MouseY;
    walker->_rotationY = 90;
    body().set_localEulerAngles({0, 90, 0});  // facing +X
    Input::SetPointerButton(0, true);
    engine.Frame();
    EXPECT_TRUE(walker->goForward);
    EXPECT_EQ(anim->nextState(), "Walk Forwards");
    const Vector3 start = body().position();
    engine.RunFrames(60);
    const Vector3 moved = body().position() - start;
    EXPECT_NEAR(moved.x, walker->_speed, 1e-3f);
    EXPECT_NEAR(moved.z, 0, 1e-3f);
    EXPECT_EQ(moved.y, 0);
    EXPECT_EQ(anim->currentState(), "Walk Forwards");

    Input::SetPointerButton(0, false);
    engine.Frame();
    EXPECT_FALSE(walker->goForward);
    EXPECT_EQ(anim->nextState(), "Idle");
    const Vector3 stopped = body().position();
    engine.RunFrames(10);
    EXPECT_EQ(body().position(), stopped);
}

TEST_F(Stickman, PointerMovementTurnsTheAxesItIsSetToWithinBounds) {
    using Axis = StickmanController::RotationAxis;
    struct Case {
        const char* what;
        Axis axes;
        bool bounded;
        float startYaw;
        Vector2 pixels;  // the pointer's movement in one frame
        float pitch, yaw;
    };
    // 100 pixels read as 10 units of axis, times a sensitivity of 9: 90 degrees.
    const std::vector<Case> cases = {
        {"both, bounded yaw", Axis::MouseXAndY, true, 0, {100, 0}, 0, 20},
        {"both, pitch clamped up", Axis::MouseXAndY, true, 0, {0, -100}, 40, 0},
        {"both, pitch clamped down", Axis::MouseXAndY, false, 0, {0, 100}, -30, 0},
        {"both, unbounded yaw wraps", Axis::MouseXAndY, false, 170, {100, 0}, 0, -100},
        {"small turn inside the bounds", Axis::MouseXAndY, true, 0, {-10, 20}, -18, -9},
        {"MouseX turns only the pitch", Axis::MouseX, false, 30, {100, 20}, -18, 0},
        {"MouseY turns only the yaw", Axis::MouseY, false, 30, {-10, 100}, 0, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walker->axes = c.axes;
        walker->_isBoundedHorizontaly = c.bounded;
        walker->_rotationX = 0;
        walker->_rotationY = c.startYaw;
        body().set_localEulerAngles({0, c.startYaw, 0});
        MovePointer(c.pixels);
        EXPECT_NEAR(walker->_rotationX, c.axes == Axis::MouseY ? 0 : c.pitch, 1e-3f);
        if (c.axes != Axis::MouseX) {
            EXPECT_NEAR(walker->_rotationY, c.yaw, 1e-3f);
        }
        const Quaternion want = FromEuler({c.pitch, c.yaw, 0});
        EXPECT_LT(Angle(body().localRotation(), want), 0.1f);
    }
}

}  // namespace
