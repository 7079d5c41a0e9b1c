// The advert-paid extras in the cafe played by the bot: the rating prompt that comes a few
// seconds into a first play is answered (it lies over the bonus panels), no booster is offered
// while the tutorial teaches the chain (it holds the player's carrying capacity at its own
// values then) but one is once it only finishes, and the bot takes a profit booster and a
// bonus when they are offered.
#include <gtest/gtest.h>

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/store/memory_store.hpp"
#include "game/customers/client.hpp"
#include "game/progression/bonus_trigger.hpp"
#include "game/progression/booster_controller.hpp"
#include "game/progression/tutorial.hpp"
#include "tests/e2e/cafe_run.hpp"

namespace {

using cafe_test::CafeRun;

bool AnyOffered(const cafe::BoosterController& boosters) {
    for (const auto& button : boosters.boosterButtons)
        if (button && button->activeInHierarchy()) return true;
    return false;
}

TEST(CafeExtras, TheBotAnswersThePromptAndTakesABoosterAndABonusOnceTheTutorialIsOver) {
    CafeRun run(std::make_unique<engine::MemoryStore>());
    run.AddBot();
    ASSERT_TRUE(run.hasBot());
    auto* boosters = run.scene().FindObjectOfType<cafe::BoosterController>(true);
    ASSERT_NE(boosters, nullptr);
    const cafe::Tutorial* tutorial = cafe::Tutorial::Instance;
    ASSERT_NE(tutorial, nullptr);
    const int bonusesBefore = cafe::BonusTrigger::taken;

    // Frames of unscaled time: the game stands still while a video plays.
    bool offeredInTutorial = false;
    bool tutorialEnded = false;
    for (int frame = 0; frame < 20 * 60 * 60; ++frame) {
        run.Frame();
        // Up to stage 5 the tutorial teaches the chain; from there on it only finishes.
        const bool teaching = tutorial->currentStage < 5;
        if (teaching && AnyOffered(*boosters)) offeredInTutorial = true;
        tutorialEnded = tutorialEnded || tutorial->currentStage >= cafe::Tutorial::kFinishedStage;
        if (boosters->boostersTaken > 0 && cafe::BonusTrigger::taken > bonusesBefore) break;
    }
    EXPECT_TRUE(run.store().HasKey("game_rated")) << "the rating prompt was not answered";
    ASSERT_TRUE(tutorialEnded);
    EXPECT_FALSE(offeredInTutorial);
    EXPECT_GT(boosters->boostersTaken, 0) << "no booster taken";
    EXPECT_GT(cafe::BonusTrigger::taken, bonusesBefore) << "no bonus taken";
}

TEST(CafeExtras, BoostersAreOfferedToAPlayerWhoseTutorialWasLeftOnlyToFinish) {
    auto store = std::make_unique<engine::MemoryStore>();
    store->SetInt("TutorStage", 5);  // a launch from stage 5 on runs only the tutorial's finish
    CafeRun run(std::move(store));
    auto* boosters = run.scene().FindObjectOfType<cafe::BoosterController>(true);
    ASSERT_NE(boosters, nullptr);
    bool offered = false;
    for (int frame = 0; frame < 60 * 60 && !offered; ++frame) {
        run.Frame();
        offered = AnyOffered(*boosters);
    }
    EXPECT_TRUE(offered) << "no booster within a minute";
}

// With videos standing the game still now and then, seed 2's bot walked off with a bottle box
// under the blanks it carried (the fridge full by then): the oven bakes from the bottom, so it
// cut blanks and stood at the till with them for good while the hall waited for meals. Those
// hands now go into the bin, and the hall goes on being served.
TEST(CafeExtras, TheBotKeepsTheHallServedPastTheBoxUnderItsBlanks) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "game minutes of the cafe: left to the builds without sanitizers";
#endif
    CafeRun run(std::make_unique<engine::MemoryStore>(), 2);
    run.AddBot();
    ASSERT_TRUE(run.hasBot());
    int paid = 0;
    const auto id = cafe::Client::manageClientAction.Subscribe([&paid] { ++paid; });
    ASSERT_TRUE(run.RunGameSeconds(22 * 60));  // the box was picked up at about 21 minutes
    const int before = paid;
    ASSERT_TRUE(run.RunGameSeconds(15 * 60));
    cafe::Client::manageClientAction.Unsubscribe(id);
    EXPECT_GE(paid - before, 20) << "customers paid in the 15 game minutes after the box";
}

}  // namespace
