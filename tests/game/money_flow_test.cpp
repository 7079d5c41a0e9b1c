// The stream of money packs from the player into a building: the pool made at start, packs
// leaving at once and then one every waitTime, each hopping to the target and put away, the
// pool used in turn, and the stream ending at its next pack once stopped.
#include "game/economy/money_flow.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/tweens.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Builds a player with a separate body and a distant target. The flow itself is added by each
// test, so that a test can change the body or the template before the flow starts.
class MoneyStream : public ::testing::Test {
  protected:
    MoneyStream() {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        engine.scene().Create("Effects").AddComponent<Tweens>();
        packTemplate = &engine.scene().CreateTemplate("MoneyPack");
        player = &engine.scene().Create("Player");
        player->set_layer(3);
        player->transform().set_position({2, 0, 0});
        body = &engine.scene().Create("Body", &player->transform());
        // With the player at (2, 0, 0) this puts the body at (2, 1, 0), so a pack leaving from the
        // body can be told from one leaving from the player's origin.
        body->transform().set_localPosition({0, 1, 0});
        body->AddComponent<CapsuleCollider>();
        target = &engine.scene().Create("Target");
        target->transform().set_position({0, 0.5f, 6});
    }

    // The template has to be assigned before the frame, because that frame runs the start step
    // which fills the pool.
    MoneyFlow& MakeFlow(bool withTemplate = true) {
        MoneyFlow& flow = player->AddComponent<MoneyFlow>();
        if (withTemplate) flow.packTemplate = packTemplate;
        engine.Frame();
        return flow;
    }
    std::vector<GameObject*> Pool(const MoneyFlow& flow) {
        // Packs come in the holder's child order, which NewlyActive relies on to match a pack with
        // its earlier state.
        std::vector<GameObject*> packs;
        for (Transform* t : flow.holder->children()) packs.push_back(&t->gameObject());
        return packs;
    }
    // Packs that became active since the last look, in the order they did.
    std::vector<GameObject*> NewlyActive(const MoneyFlow& flow) {
        std::vector<GameObject*> out;
        const auto pool = Pool(flow);
        // Flags are kept by position, and new entries start as inactive. The positions must not
        // shift between two looks, so a pack may be destroyed only before the first look.
        wasActive.resize(pool.size(), false);
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const bool active = pool[i]->activeSelf();
            if (active && !wasActive[i]) out.push_back(pool[i]);
            wasActive[i] = active;
        }
        return out;
    }
    std::vector<GameObject*> LaunchesOver(const MoneyFlow& flow, double seconds) {
        // Looks once before running a frame, so a pack launched by StartFlow itself is counted.
        // After that it looks every frame; a pack can appear twice if it was put away in between.
        std::vector<GameObject*> launches = NewlyActive(flow);
        const double end = engine.clock().time + seconds;
        while (engine.clock().time < end) {
            engine.Frame();
            const auto now = NewlyActive(flow);
            launches.insert(launches.end(), now.begin(), now.end());
        }
        return launches;
    }

    Engine engine;
    GameObject* packTemplate = nullptr;
    GameObject* player = nullptr;
    GameObject* body = nullptr;
    GameObject* target = nullptr;
    std::vector<bool> wasActive;
};

TEST_F(MoneyStream, InstanceIsTheFlowCreatedLastAndLeavesWithIt) {
    MoneyFlow& flow = MakeFlow();
    EXPECT_EQ(MoneyFlow::Instance, &flow);
    engine::Destroy(*player);
    // Destruction takes effect with the frame; after it the static pointer must be empty and not
    // left on the dead flow.
    engine.Frame();
    EXPECT_EQ(MoneyFlow::Instance, nullptr);
}

TEST_F(MoneyStream, StartFillsThePoolWithInactivePacksUnderMoneyHolder) {
    MoneyFlow& flow = MakeFlow();
    ASSERT_TRUE(flow.holder);
    EXPECT_EQ(flow.holder->gameObject().name, "moneyHolder");
    // The holder is at the scene's root, so packs in flight are not dragged along when the player
    // moves.
    EXPECT_EQ(flow.holder->parent(), nullptr);
    EXPECT_EQ(flow.pooledPacks(), 10);
    const auto pool = Pool(flow);
    ASSERT_EQ(pool.size(), 10u);
    for (GameObject* pack : pool) {
        EXPECT_FALSE(pack->activeSelf());
        EXPECT_EQ(pack->name, "MoneyPack");
    }
    EXPECT_EQ(flow.selfCenter.get(), &body->transform());
}

TEST_F(MoneyStream, WithoutACapsuleThePacksLeaveFromThePlayerItself) {
    engine::Destroy(*body->GetComponent<CapsuleCollider>());
    // The capsule has to be gone before the flow starts, since the start step is where the launch
    // point is chosen.
    engine.Frame();
    MoneyFlow& flow = MakeFlow();
    EXPECT_EQ(flow.selfCenter.get(), &player->transform());
}

TEST_F(MoneyStream, FirstPackLeavesAtOnceFromTheBodyThenOneEveryWaitTime) {
    MoneyFlow& flow = MakeFlow();
    flow.StartFlow(target->transform());
    EXPECT_TRUE(flow.flowing);
    // No frame has run since StartFlow, so the first pack leaves inside that call.
    const auto first = NewlyActive(flow);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(ApproxEqual(first[0]->transform().position(), body->transform().position()));
    // Packs at 0.2, 0.4, 0.6 and 0.8 s; the next one only at 1.0 s.
    EXPECT_EQ(LaunchesOver(flow, 0.9).size(), 4u);
}

TEST_F(MoneyStream, PackHopsToTheTargetAndIsPutAwayAfterTwiceTheFlowDuration) {
    MoneyFlow& flow = MakeFlow();
    // Twice 0.3 is 0.6 s of flight, so the pack is still active at 0.5 s and put away at 0.65 s.
    // The long waitTime keeps a second pack from leaving meanwhile.
    flow.packFlowDuration = 0.3f;
    flow.waitTime = 5;
    flow.StartFlow(target->transform());
    GameObject* pack = NewlyActive(flow).at(0);
    engine.RunSeconds(0.5);
    EXPECT_TRUE(pack->activeSelf());
    engine.RunSeconds(0.15);
    EXPECT_FALSE(pack->activeSelf());
    EXPECT_LT(Magnitude(pack->transform().position() - target->transform().position()), 0.01f);
}

TEST_F(MoneyStream, PoolIsUsedInTurnSoEachPackComesBackAfterTen) {
    MoneyFlow& flow = MakeFlow();
    flow.StartFlow(target->transform());
    // One pack at once and one each 0.2 s gives the twelfth at 2.2 s; 2.3 s leaves a margin for
    // frame edges.
    const auto launches = LaunchesOver(flow, 2.3);
    ASSERT_GE(launches.size(), 12u);
    // The first ten launches are compared in pairs, so no pack is used twice before the turn comes
    // round; launches 10 and 11 then repeat 0 and 1.
    for (std::size_t i = 0; i < 10; ++i)
        for (std::size_t j = i + 1; j < 10; ++j) EXPECT_NE(launches[i], launches[j]);
    EXPECT_EQ(launches[10], launches[0]);
    EXPECT_EQ(launches[11], launches[1]);
    EXPECT_EQ(flow.pooledPacks(), 10);
}

TEST_F(MoneyStream, StopFlowEndsTheStreamAtItsNextPack) {
    MoneyFlow& flow = MakeFlow();
    flow.StartFlow(target->transform());
    // Packs leave at 0 and 0.2 s and the stop falls inside the wait for 0.4 s. The result is
    // dropped, but the call marks both packs as seen, so the check after the stop counts new ones
    // only.
    LaunchesOver(flow, 0.3);
    flow.StopFlow();
    EXPECT_FALSE(flow.flowing);
    EXPECT_TRUE(LaunchesOver(flow, 1.0).empty());
    EXPECT_EQ(flow.runningRoutines(), 0);
}

TEST_F(MoneyStream, RestartWithinAWaitLeavesTheEarlierStreamRunningBesideTheNewOne) {
    MoneyFlow& flow = MakeFlow();
    flow.StartFlow(target->transform());
    engine.Frame();
    flow.StopFlow();
    flow.StartFlow(target->transform());
    // StopFlow clears the flag without ending the waiting routine. The restart sets the flag again
    // before that routine looks at it, so both go on: 2 packs at once plus 4 times 2 makes 10.
    EXPECT_EQ(flow.runningRoutines(), 2);
    // Two packs at once, then two every 0.2 s.
    EXPECT_EQ(LaunchesOver(flow, 0.9).size(), 10u);
}

TEST_F(MoneyStream, TargetThatGoesAwayEndsTheStreamQuietly) {
    MoneyFlow& flow = MakeFlow();
    flow.StartFlow(target->transform());
    // Takes the first pack out of the count before the target goes, so the next look must be
    // empty.
    EXPECT_EQ(NewlyActive(flow).size(), 1u);
    engine::Destroy(*target);
    EXPECT_TRUE(LaunchesOver(flow, 0.5).empty());
    EXPECT_EQ(flow.runningRoutines(), 0);
}

TEST_F(MoneyStream, PackDestroyedElsewhereLeavesThePoolAndTheRestFlowOn) {
    MoneyFlow& flow = MakeFlow();
    engine::Destroy(*Pool(flow)[0]);
    engine.Frame();
    flow.StartFlow(target->transform());
    // Launches at 0, 0.2 and 0.4 s. The pool shrinks to nine and the lost pack neither costs a
    // launch nor is replaced.
    EXPECT_EQ(LaunchesOver(flow, 0.5).size(), 3u);
    EXPECT_EQ(flow.pooledPacks(), 9);
}

TEST_F(MoneyStream, WithoutATemplateNothingFliesAndTheStreamStillRuns) {
    Log::ClearRecent();
    MoneyFlow& flow = MakeFlow(/*withTemplate=*/false);
    EXPECT_EQ(flow.pooledPacks(), 0);
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(Log::Recent().empty());
    EXPECT_NE(Log::Recent().back().find("packTemplate"), std::string::npos);
    flow.StartFlow(target->transform());
    engine.RunSeconds(0.5);
    EXPECT_EQ(flow.runningRoutines(), 1);
    flow.StopFlow();
    // Longer than one 0.2 s wait, so the routine reaches its next turn, sees the stop and ends.
    engine.RunSeconds(0.3);
    EXPECT_EQ(flow.runningRoutines(), 0);
}

}  // namespace
