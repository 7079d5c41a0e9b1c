// The motion effects: the pop-up's own steps and exact end, the drop that leaves its object
// inactive, two pick hops on one item, the UI money packs, the pizza slice's slide, and the
// soft blend of the overlay pose.
#include "game/core/tweens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/core/soft_anim_transition.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Holds the engine with one host object carrying both effect components, and the objects a test
// makes live in that engine's scene. The pointers below own nothing and dangle once the host is
// destroyed.
class MotionEffects : public ::testing::Test {
  protected:
    // A fixed frame time makes the timings repeatable. Both components sit on the same host, so
    // destroying that one object takes away both instances.
    MotionEffects() {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        GameObject& host = engine.scene().Create("Effects");
        effects = &host.AddComponent<Tweens>();
        blends = &host.AddComponent<SoftAnimTransition>();
    }

    // The position is a local one: with a parent it is measured from that parent, without one it
    // is the world position. The scene owns the object, so the reference is good until the object
    // is destroyed.
    GameObject& Make(const char* name, Vector3 at = {0, 0, 0}, Transform* parent = nullptr) {
        GameObject& o = engine.scene().Create(name, parent);
        o.transform().set_localPosition(at);
        return o;
    }
    // Counts physics steps instead of frames, because at 60 frames a second some frames contain no
    // physics step. Routines that advance once per physics step can then be checked at exact
    // counts.
    void RunPhysicsSteps(int steps) {
        const auto target = engine.clock().fixedStepCount + static_cast<std::uint64_t>(steps);
        while (engine.clock().fixedStepCount < target) engine.Frame();
    }
    // Suits tweens that come to an end; a looping one would keep this running forever.
    void RunUntilStillTweening(Transform& t) {
        while (tweens().CountOn(t) > 0) engine.Frame();
    }
    TweenSystem& tweens() { return engine.scene().System<TweenSystem>(); }

    Engine engine;
    Tweens* effects = nullptr;
    SoftAnimTransition* blends = nullptr;
};

TEST_F(MotionEffects, InstancesRegisterThemselvesAndLeaveWithTheirObject) {
    EXPECT_EQ(Tweens::Instance, effects);
    EXPECT_EQ(SoftAnimTransition::Instance, blends);
    // Destruction takes effect while a frame runs, hence the Frame() before the instances are
    // checked.
    engine::Destroy(effects->gameObject());
    engine.Frame();
    EXPECT_EQ(Tweens::Instance, nullptr);
    EXPECT_EQ(SoftAnimTransition::Instance, nullptr);
}

TEST_F(MotionEffects, PopUpSpringsFromFlatPastItsHeightAndEndsOnExactlyItsScale) {
    // Steps of 0.14 x n.y up to at least 1.2 x y0, then 0.1 x n.y down to at most y0, with
    // n the starting scale made unit length: 15 + 4 physics steps for a unit cube.
    struct Case {
        Vector3 scale;
        int growSteps, settleSteps;
    };
    // For {2, 1, 2} the length is 3 and n.y is 1/3. Growth of 0.0467 a step needs 26 steps to
    // reach 1.2, and 0.0333 a step back down needs 7. The other axes thus slow the pop-up although
    // they do not move.
    const Case cases[] = {
        {{1, 1, 1}, 15, 4},
        {{0.5f, 0.5f, 0.5f}, 8, 3},
        {{2, 1, 2}, 26, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scale.x);
        GameObject& o = Make("Oven");
        Transform& t = o.transform();
        t.set_localScale(k.scale);
        // The y part of the scale's unit vector, worked out here independently of the effect.
        const float ny = k.scale.y / std::sqrt(glm::dot(k.scale, k.scale));
        effects->PopUpExternal(o);
        // Checked before a frame has run: the call itself flattens the object, so it is not drawn
        // at full height first.
        EXPECT_EQ(t.localScale(), Vector3(k.scale.x, 0, k.scale.z));

        std::vector<float> ys;
        // One sample after each physics step until the routine ends, so the length of ys is the
        // number of steps taken. The limit of 200 stops the loop if the effect does not end.
        while (effects->runningRoutines() > 0) {
            RunPhysicsSteps(1);
            ys.push_back(t.localScale().y);
            ASSERT_LT(ys.size(), 200u);
        }
        // Compared exactly, because the end must restore the stored scale and not whatever sum the
        // steps reached.
        EXPECT_EQ(t.localScale(), k.scale);
        ASSERT_GE(ys.size(), 2u);
        EXPECT_NEAR(ys[0], 0.14f * ny, 1e-6f);
        // The index of the highest sample splits the record into growing and settling. Index 0 is
        // the first step, so peak + 1 is the number of growing steps.
        const auto peak = std::max_element(ys.begin(), ys.end()) - ys.begin();
        EXPECT_GE(ys[peak], 1.2f * k.scale.y);
        // Growth stops on the first step that reaches the limit, so the overshoot is less than one
        // step.
        EXPECT_LT(ys[peak], 1.2f * k.scale.y + 0.14f * ny);
        for (long i = 1; i <= peak; ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 0.14f * ny, 1e-5f);
        // The last sample is left out because it is the restored scale, not a full step down. For
        // the unit cube it drops from 1.039 to 1, less than 0.0577.
        for (std::size_t i = peak + 1; i + 1 < ys.size(); ++i)
            EXPECT_NEAR(ys[i - 1] - ys[i], 0.1f * ny, 1e-5f);
        EXPECT_EQ(peak + 1, k.growSteps);
        EXPECT_EQ(ys.size() - static_cast<std::size_t>(peak) - 1,
                  static_cast<std::size_t>(k.settleSteps));
    }
}

// A height of zero or less leaves nothing to climb: for y = -1 the limit 1.2 x -1 lies below the
// flattened 0 already, and steps along a negative n.y would lead away from the end. An all-zero
// scale has no unit vector either. The scale must still come back exactly, without a division
// result leaking into it.
TEST_F(MotionEffects, PopUpOfAFlatOrUpsideDownObjectEndsAtOnceOnItsScale) {
    for (Vector3 scale : {Vector3(1, 0, 1), Vector3(1, -1, 1), Vector3(0, 0, 0)}) {
        SCOPED_TRACE(scale.y);
        GameObject& o = Make("Flat");
        o.transform().set_localScale(scale);
        effects->PopUpExternal(o);
        RunPhysicsSteps(2);
        EXPECT_EQ(effects->runningRoutines(), 0);
        EXPECT_EQ(o.transform().localScale(), scale);
    }
}

// The routine runs on the effects object, so it outlives the oven and has to notice that its
// target is gone. Three steps in, a unit cube is still growing, so the destruction falls in the
// middle of the effect.
TEST_F(MotionEffects, PopUpOfADestroyedObjectJustEnds) {
    GameObject& o = Make("Oven");
    effects->PopUpExternal(o);
    RunPhysicsSteps(3);
    engine::Destroy(o);
    RunPhysicsSteps(2);
    EXPECT_EQ(effects->runningRoutines(), 0);
}

// With a duration of 0.2 the whole effect takes 0.4 seconds: the pack is still active at 0.35 and
// inactive at 0.41. The last wait shows that nothing moves it or switches it on again afterwards.
TEST_F(MotionEffects, DropLeavesItsObjectInactiveAtTheTargetAfterTwiceTheDuration) {
    GameObject& pack = Make("Pack", {0, 1, 0});
    const Vector3 target{4, 0, -2};
    effects->DropGlobal(target, pack, 0.2f);
    engine.RunSeconds(0.35);
    EXPECT_TRUE(pack.activeSelf());
    engine.RunSeconds(0.06);
    EXPECT_FALSE(pack.activeSelf());
    engine.RunSeconds(0.1);
    EXPECT_EQ(pack.transform().position(), target);
    EXPECT_FALSE(pack.activeSelf());
}

// The path starts and ends at height 0, so its highest point equals the jump power. The 60 frames
// cover one second, twice the duration of 0.5; the tolerance allows for the peak falling between
// two frames.
TEST_F(MotionEffects, DropHopsByTheMoneyJumpPower) {
    GameObject& pack = Make("Pack");
    effects->jumpPowerMoney = 2;
    effects->DropGlobal({2, 0, 0}, pack, 0.5f);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        highest = std::max(highest, pack.transform().position().y);
    }
    EXPECT_NEAR(highest, 2.0f, 0.01f);
}

// A new hop does not cancel the one under way, hence the count of two. Both orders of heights are
// tried, so neither the higher nor the lower hop can win by its height.
TEST_F(MotionEffects, TwoPickHopsOnOneItemBothRunAndTheLaterDecidesWhereItEnds) {
    struct Case {
        float first, second;
    };
    for (Case k : {Case{1.0f, 2.0f}, Case{2.0f, 1.0f}}) {
        SCOPED_TRACE(k.first);
        GameObject& holder = Make("Holder", {1, 1, 1});
        GameObject& item = Make("Item", {0, 0, 3}, &holder.transform());
        effects->Pick(k.first, item);
        engine.Frame();
        effects->Pick(k.second, item, 0.3f);
        EXPECT_EQ(tweens().CountOn(item.transform()), 2);
        RunUntilStillTweening(item.transform());
        // The end is local to the holder: its own offset of {1, 1, 1} does not appear, and the
        // item's starting z of 3 is gone.
        EXPECT_EQ(item.transform().localPosition(), Vector3(0, k.second, 0));
    }
}

// The routine and the tween have separate lifetimes: the routine is over after one physics step
// while the tween flies on for jumpDuration. That step takes at most about 0.03 seconds of frames,
// so the next check falls near 0.28, just before the 0.3, and the last one well after it.
TEST_F(MotionEffects, PickEffectsEndAfterOnePhysicsStepAndTheirTweenAfterTheJumpDuration) {
    GameObject& item = Make("Item", {0, 0, 2});
    effects->jumpDuration = 0.3f;
    effects->PickFullPosition({1, 2, 3}, item);
    EXPECT_EQ(effects->runningRoutines(), 1);
    RunPhysicsSteps(1);
    EXPECT_EQ(effects->runningRoutines(), 0);
    engine.RunSeconds(0.25);
    EXPECT_NE(item.transform().localPosition(), Vector3(1, 2, 3));
    engine.RunSeconds(0.1);
    EXPECT_EQ(item.transform().localPosition(), Vector3(1, 2, 3));
}

// The routine waits for the length of the flight even with no pack to move: it is still running at
// 0.65 seconds and over by 0.75.
TEST_F(MotionEffects, MoneyPacksWithAnEmptyHolderStartNoTweenAndEndAfterTheFlight) {
    GameObject& holder = Make("PackHolder");
    effects->packHolder = &holder.transform();
    GameObject& counter = Make("Counter", {500, 1800, 0});
    GameObject& button = Make("Reward", {540, 900, 0});
    effects->UIMoneyMove(counter.transform(), button.transform());
    engine.RunSeconds(0.65);
    EXPECT_EQ(tweens().activeCount(), 0);
    EXPECT_EQ(effects->runningRoutines(), 1);
    engine.RunSeconds(0.1);
    EXPECT_EQ(effects->runningRoutines(), 0);
}

TEST_F(MotionEffects, MoneyPacksFlyFromTheOriginToTheTargetAndAreHiddenAtTheEnd) {
    GameObject& holder = Make("PackHolder");
    std::vector<GameObject*> packs;
    for (int i = 0; i < 3; ++i) {
        packs.push_back(&Make("Pack", {0, 0, 0}, &holder.transform()));
        packs.back()->SetActive(false);
        packs.back()->transform().set_eulerAngles({0, 0, 30});
    }
    effects->packHolder = &holder.transform();
    GameObject& counter = Make("Counter", {500, 1800, 0});
    GameObject& button = Make("Reward", {540, 900, 0});
    // The target comes first and the origin second: the packs start at the button and fly to the
    // counter.
    effects->UIMoneyMove(counter.transform(), button.transform());
    // Runs before a frame has passed, so the call itself must switch the packs on and place them
    // at the origin.
    for (GameObject* p : packs) {
        EXPECT_TRUE(p->activeSelf());
        EXPECT_EQ(p->transform().position(), Vector3(540, 900, 0));
    }
    engine.RunSeconds(0.75);
    for (GameObject* p : packs) {
        EXPECT_FALSE(p->activeSelf());
        EXPECT_EQ(p->transform().position(), Vector3(500, 1800, 0));
    }
}

TEST_F(MotionEffects, PizzaSliceSlidesAwayFromThePizzaCentreAlongTheGround) {
    // The direction is taken in full 3D and only then flattened: a look raised above the
    // pizza's centre slides out less far.
    struct Case {
        Vector3 lookOffset;
        bool jump;
        Vector3 expected;
    };
    const float d = 0.5f;
    // For the look at {0, 1, 1} the unit direction is {0, 0.707, 0.707}; dropping y without making
    // it unit length again leaves 0.5 x 0.707 = 0.354 along z. A look exactly on the centre gives
    // no direction, and the slice must stay put instead of getting an invalid position.
    const Case cases[] = {
        {{1, 0, 0}, false, {d, 0, 0}},
        {{0, 0, -2}, true, {0, 0, -d}},
        {{0, 1, 1}, false, {0, 0, d / std::sqrt(2.0f)}},
        {{0, 0, 0}, false, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lookOffset.z);
        // The pizza stands away from the world origin, so a direction measured from the origin
        // instead of from the pizza would give a different result.
        GameObject& pizza = Make("Pizza", {3, 0, 3});
        GameObject& slice = Make("Slice", {0, 0, 0}, &pizza.transform());
        GameObject& look = Make("Look", k.lookOffset, &slice.transform());
        look.AddComponent<MeshRenderer>().size = {0.1f, 0.1f, 0.1f};
        effects->PizzaSliceMove(d, slice.transform(), 0.3f, k.jump);
        // Longer than the 0.3 seconds of the slide, so the slice is at rest, and one that jumped
        // is back at height 0.
        engine.RunSeconds(0.4);
        const Vector3 p = slice.transform().localPosition();
        EXPECT_NEAR(p.x, k.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, k.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, k.expected.z, 1e-5f);
    }
}

// The knife begins away from the line and has to reach the start first, then the end. The turn to
// 90 degrees is checked right after the call, before a frame has run.
TEST_F(MotionEffects, KnifePointsDownAndTravelsFromStartToEnd) {
    GameObject& knife = Make("Knife", {0, 2, -3});
    const Vector3 start{-1, 1, 0}, end{1, 1, 0};
    effects->PizzaSliceKnife(start, end, knife.transform(), 2.0f);
    EXPECT_NEAR(knife.transform().eulerAngles().x, 90, 1e-3f);
    // Larger than the distances in this scene, so the first frame replaces it. The minimum is
    // needed because the knife may pass the start between two frames.
    float closestToStart = 1e9f;
    // 130 frames are about 2.17 seconds, just past the 2 seconds given to the knife.
    for (int i = 0; i < 130; ++i) {
        engine.Frame();
        closestToStart =
            std::min(closestToStart, glm::distance(knife.transform().position(), start));
    }
    EXPECT_LT(closestToStart, 0.05f) << "the path passes through the start";
    EXPECT_EQ(knife.transform().position(), end);
}

// The pulse is relative to the pack's own scale: from 2 it must rise above 2.2, then return to
// exactly 2. The 50 frames, about 0.83 seconds, have to cover both the turn and the pulse.
TEST_F(MotionEffects, RandomnessTurnsBackToZeroWhilePulsingAndKeepsTheScale) {
    GameObject& pack = Make("Pack");
    pack.transform().set_eulerAngles({0, 0, 40});
    pack.transform().set_localScale({2, 2, 2});
    effects->Randomness(pack.transform());
    float largest = 0;
    for (int i = 0; i < 50; ++i) {
        engine.Frame();
        largest = std::max(largest, pack.transform().localScale().x);
    }
    EXPECT_GT(largest, 2.2f);
    EXPECT_EQ(pack.transform().localScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(glm::angle(pack.transform().rotation()), 0.0f, 1e-3f);
}

// At 0.3 seconds the panel is visibly shrinking; by 0.8 it is hidden, with its place and scale
// restored so that it can be shown again as before.
TEST_F(MotionEffects, PanelJumpHidesThePanelAndPutsItBackAsItWas) {
    GameObject& panel = Make("Panel", {100, 200, 0});
    panel.SetActive(false);
    GameObject& target = Make("Target", {800, 1500, 0});
    effects->UIPanelJump(target.transform(), panel.transform());
    EXPECT_TRUE(panel.activeSelf());
    engine.RunSeconds(0.3);
    EXPECT_LT(panel.transform().localScale().x, 1.0f);
    engine.RunSeconds(0.5);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(panel.transform().localPosition(), Vector3(100, 200, 0));
    EXPECT_EQ(panel.transform().localScale(), vec::one);
}

// Adds an animator with two layers to the fixture; the tests read the weight of layer 1, the
// overlay.
class OverlayBlend : public MotionEffects {
  protected:
    OverlayBlend() {
        GameObject& model = Make("Model");
        // The model is inactive while the animator is added, so layerCount is set before the
        // animator becomes active.
        model.SetActive(false);
        anim = &model.AddComponent<Animator>();
        anim->layerCount = 2;
        model.SetActive(true);
    }
    Animator* anim = nullptr;
};

// 25 steps of 0.04 make the ramp: 0.04 after the first, 0.96 after the 24th, exactly 1 after the
// 25th. Exact equality at the end means the final value is written as such, not summed up. The
// stop case uses the same animator, which the start case left at weight 1.
TEST_F(OverlayBlend, RampsTakeHalfASecondOfPhysicsAndEndExactly) {
    struct Case {
        bool start;
        float first, last;
    };
    for (Case k : {Case{true, 0.04f, 1.0f}, Case{false, 0.96f, 0.0f}}) {
        SCOPED_TRACE(k.start ? "start" : "stop");
        if (k.start)
            blends->StartAnim(*anim);
        else
            blends->StopAnim(*anim);
        RunPhysicsSteps(1);
        EXPECT_NEAR(anim->GetLayerWeight(1), k.first, 1e-6f);
        RunPhysicsSteps(23);
        EXPECT_NE(anim->GetLayerWeight(1), k.last);
        RunPhysicsSteps(1);
        EXPECT_EQ(anim->GetLayerWeight(1), k.last);
        EXPECT_EQ(blends->runningRoutines(), 0);
    }
}

// At 0.005 seconds a frame, 0.25 seconds are 50 frames but only 12 or 13 physics steps, giving a
// weight of 0.48 or 0.52. A ramp that advanced once a frame would already be finished at 1.
TEST_F(OverlayBlend, RampsFollowPhysicsTimeNotFrames) {
    engine.SetFixedFrameTime(0.005f);
    blends->StartAnim(*anim);
    engine.RunSeconds(0.25);
    EXPECT_NEAR(anim->GetLayerWeight(1), 0.5f, 0.045f);
}

// Both ramps write the same weight while they overlap. The first ends at step 25 and the second,
// begun five steps later, at step 30, so the second writes last. The 40 steps cover both ends.
TEST_F(OverlayBlend, StartAndStopSideBySideLeaveTheWeightOfTheOneEndingLast) {
    blends->StartAnim(*anim);
    RunPhysicsSteps(5);
    blends->StopAnim(*anim);
    RunPhysicsSteps(40);
    EXPECT_EQ(anim->GetLayerWeight(1), 0.0f);

    blends->StopAnim(*anim);
    RunPhysicsSteps(5);
    blends->StartAnim(*anim);
    RunPhysicsSteps(40);
    EXPECT_EQ(anim->GetLayerWeight(1), 1.0f);
}

// The routine belongs to the blends object and goes on after the model is gone, so it must check
// its animator before writing to it.
TEST_F(OverlayBlend, RampOnADestroyedAnimatorEnds) {
    blends->StartAnim(*anim);
    RunPhysicsSteps(3);
    engine::Destroy(anim->gameObject());
    RunPhysicsSteps(2);
    EXPECT_EQ(blends->runningRoutines(), 0);
}

}  // namespace
