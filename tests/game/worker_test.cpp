// The worker base: the upgrade hooks and the hire's effect, and the speed-up offer: now and then
// one worker's button floats over its head (one on screen at a time across all workers); a press
// makes that worker walk 1.7 times as fast for its seconds, raises speedUpWorkerAction (a
// SpeedUpWorker quest counts it) and starts a new wait; an offer left alone goes after
// baseSecondsToShow. The button follows its worker on screen.
#include <gtest/gtest.h>

#include "engine/fx/particle_effect.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/screen.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/progression/quest.hpp"
#include "game/ui/ui_transform_follower.hpp"
#include "game/workers/storekeeper.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

// The tests run on a scene with two storekeepers and a single speed-up button that both share.
// SetUp loads that scene anew and counts the raises of the worker action in a field. Each test
// then moves the engine's clock forward, looks at who is offering, and clicks, upgrades or
// switches off a worker. The tests do not fix which of the two offers first, so they pick the
// offering worker with IsOffering and go on from there.
class Workers : public WorkerScene {
  protected:
    void SetUp() override {
        Load("speed_up");
        raised = 0;
        listen = Worker::speedUpWorkerAction.Subscribe([this] { ++raised; });
    }
    // The action is a static of Worker, so it outlives the fixture. Without this the captured
    // `this` would dangle when a later test raises it.
    void TearDown() override { Worker::speedUpWorkerAction.Unsubscribe(listen); }

    Worker& First() { return Get<Storekeeper>("first"); }
    Worker& Second() { return Get<Storekeeper>("second"); }
    GameObject& ButtonObject() { return *Find("button"); }
    UiTransformFollower& Follower() { return Get<UiTransformFollower>("button"); }
    Button& TheButton() { return Get<Button>("button"); }
    // Reads the agent that moves the worker, so a speed-up that never reached it would show.
    float Speed(Worker& w) { return w.GetComponent<NavAgent>()->speed; }

    int raised = 0;
    Notification::Id listen = 0;
};

TEST_F(Workers, TwoWaitsEndingTogetherShowOneButtonAndTheOtherWaitsAgain) {
    engine.RunSeconds(2.1);
    EXPECT_TRUE(Worker::isShowingButton);
    EXPECT_TRUE(ButtonObject().activeSelf());
    EXPECT_NE(First().IsOffering(), Second().IsOffering()) << "exactly one worker offers";
    // This choice means something only because exactly one worker offers: if neither did, it would
    // quietly take the second.
    Worker& offering = First().IsOffering() ? First() : Second();
    EXPECT_EQ(Follower().followTransform.get(), offering.speedUpTransform.get());

    // Still one offer after the other worker's next wait.
    engine.RunSeconds(2.5);
    EXPECT_NE(First().IsOffering(), Second().IsOffering());
}

TEST_F(Workers, AnOfferLeftAloneGoesAfterItsSecondsAndTheNextComesLater) {
    engine.RunSeconds(2.1);
    ASSERT_TRUE(Worker::isShowingButton);
    Worker& offering = First().IsOffering() ? First() : Second();
    // The offer began by 2.1 s and has 5 s to run, so at 7.1 s it has just ended and the next one
    // has not yet taken the follower.
    engine.RunSeconds(5);
    EXPECT_FALSE(offering.IsOffering());
    EXPECT_EQ(Follower().followTransform.get(), nullptr) << "the button lets go of the worker";
    EXPECT_EQ(raised, 0);
}

TEST_F(Workers, APressSpeedsTheWorkerUpForItsSecondsAndKeepsAnUpgradeBoughtMeanwhile) {
    engine.RunSeconds(2.1);
    Worker& worker = First().IsOffering() ? First() : Second();
    // Taken before the click, since every later speed is checked as a multiple of it.
    const float before = Speed(worker);
    TheButton().Click();
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(Worker::isShowingButton);
    EXPECT_FALSE(ButtonObject().activeSelf());
    EXPECT_FLOAT_EQ(Speed(worker), before * Worker::kSpeedUpMod);
    // The upgrade comes while the speed-up still runs. From a speed of 10 the press gives 17, and
    // after the speed-up 12 must remain; putting back the speed saved at the press would give 10
    // and lose the upgrade.
    worker.UpgradeSpeed(1.2f);
    engine.RunSeconds(4.1);
    EXPECT_FLOAT_EQ(Speed(worker), before * 1.2f);
}

TEST_F(Workers, APressedWorkersOldCycleLeavesTheNextWorkersOfferAlone) {
    engine.RunSeconds(2.1);
    Worker& pressed = First().IsOffering() ? First() : Second();
    Worker& other = &pressed == &First() ? Second() : First();
    TheButton().Click();
    ASSERT_TRUE(RunUntil([&] { return other.IsOffering(); }, 3));
    // The pressed worker's first offer would have ended at 7 s; the other's runs to 9 s.
    engine.RunSeconds(7.5 - Time::time());
    // At 7.5 s the clock lies between the two ends, so a leftover cycle of the pressed worker that
    // cleared the shared button would show here.
    EXPECT_TRUE(other.IsOffering());
    EXPECT_TRUE(ButtonObject().activeSelf());
    EXPECT_EQ(Follower().followTransform.get(), other.speedUpTransform.get());
}

TEST_F(Workers, ASpeedUpQuestCountsEveryPress) {
    for (int press = 1; press <= 2; ++press) {
        // The press clears the flag, so the second round really waits for a new offer.
        ASSERT_TRUE(RunUntil([] { return Worker::isShowingButton; }, 10));
        TheButton().Click();
        // The count is read from the store after each press, so it must be 1 and then 2.
        EXPECT_EQ(store.GetInt(SavedKeys::QuestCurrent("SpeedUpWorker")), press);
    }
}

TEST_F(Workers, AWorkerSwitchedOffTakesItsOfferAndItsSpeedUpWithIt) {
    engine.RunSeconds(2.1);
    Worker& worker = First().IsOffering() ? First() : Second();
    Worker& other = &worker == &First() ? Second() : First();
    const float before = Speed(worker);
    TheButton().Click();
    ASSERT_TRUE(RunUntil([&] { return other.IsOffering(); }, 10));
    other.gameObject().SetActive(false);
    // No frame runs after the switch-off, so the offer must be withdrawn by the switch-off itself
    // and not by a later update.
    EXPECT_FALSE(Worker::isShowingButton) << "a hidden worker's offer would block every other";
    EXPECT_FALSE(ButtonObject().activeSelf());
    worker.gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(Speed(worker), before);
    worker.gameObject().SetActive(true);
    // Switched on again, the worker must start a new wait of its own.
    ASSERT_TRUE(RunUntil([&] { return worker.IsOffering(); }, 10));
}

// ---- the follower -------------------------------------------------------------------------

TEST_F(Workers, TheButtonSitsAtItsWorkersScreenPointAndStaysWhenLetGo) {
    engine.RunSeconds(2.1);
    Worker& worker = First().IsOffering() ? First() : Second();
    // One more frame lets the follower place the button from the worker's present position.
    engine.Frame();
    const Vector3 screen = Camera::main()->WorldToScreenPoint(worker.speedUpTransform->position());
    const Vector3 at = ButtonObject().transform().position();
    EXPECT_NEAR(at.x, screen.x, 0.01f);
    EXPECT_NEAR(at.y, screen.y, 0.01f);

    Follower().SetFollowTransform();
    // The worker is moved only after the button lets go; a follower still holding it would drag
    // the button along in the next frame.
    worker.transform().set_position({0, 0, 6});
    engine.Frame();
    EXPECT_NEAR(ButtonObject().transform().position().x, at.x, 0.01f);
    EXPECT_NEAR(ButtonObject().transform().position().y, at.y, 0.01f);
}

TEST_F(Workers, SetFunctionTwiceLeavesOnlyTheSecondAction) {
    // No time has run, so no offer has shown the button and the test switches it on itself.
    ButtonObject().SetActive(true);
    int first = 0, second = 0;
    Follower().SetFunction([&] { ++first; });
    Follower().SetFunction([&] { ++second; });
    TheButton().Click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// ---- the hooks of hiring and upgrades ------------------------------------------------------

TEST_F(Workers, UpgradesAddUpAndTheHireEffectIsTheLastChilds) {
    Worker& worker = First();
    const float base = worker.GetCurrentSpeed();
    worker.UpgradeSpeed(1.2f);
    worker.UpgradeSpeed(1.2f);
    // Upgrades multiply: 1.2 * 1.2 = 1.44, where adding the two would give 1.4.
    EXPECT_FLOAT_EQ(worker.GetCurrentSpeed(), base * 1.44f);
    PickUpObjects& stack = *worker.GetComponentInChildren<PickUpObjects>(true);
    const int places = stack.maxCountObjects;
    worker.UpgradeCapacity(2);
    EXPECT_EQ(stack.maxCountObjects, places + 2);
    worker.UpgradeProfit(1.5f);
    EXPECT_FLOAT_EQ(worker.GetCurrentSpeed(), base * 1.44f);
    EXPECT_EQ(stack.maxCountObjects, places + 2);

    // The effect is found by its place, so a child added after it in the worker would break this
    // lookup.
    Transform& last = *worker.transform().child(worker.transform().childCount() - 1);
    ParticleEffect& hire = *last.GetComponent<ParticleEffect>();
    ASSERT_FALSE(hire.isPlaying());
    worker.UnlockEffects();
    EXPECT_TRUE(hire.isPlaying());
}

}  // namespace
