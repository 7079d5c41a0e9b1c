// The bot's first play of a cafe with a tutorial and quests (tests/e2e/content/tutorial_cafe.json)
// from a fresh store: it follows the tutorial through every stage to its end, and the values the
// tutorial changed on the way are back; it claims a finished quest through the quest window's
// buttons and the reward reaches the wallet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cafe_bot.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/store/memory_store.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/customers/client_line.hpp"
#include "game/economy/money_flow.hpp"
#include "game/economy/wallet.hpp"
#include "game/progression/quest_system.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/furnace.hpp"
#include "tests/e2e/cafe_run.hpp"

namespace {

using cafe::app::CafeBot;
using cafe_test::CafeRun;

const char* kTutorialCafe = CAFE_SOURCE_DIR "/tests/e2e/content/tutorial_cafe.json";
// Game time the first play is given: the tutorial and a quest or two.
constexpr double kFirstPlaySeconds = 8 * 60;

// The values the tutorial changes for a while, as the scene has them.
struct Tuned {
    float respawnTime = 0;
    int maxQueryLenght = 0, mealMaxCount = 0, carried = 0;
    float prepTime = 0, bakeTime = 0;
    bool operator==(const Tuned&) const = default;
};

Tuned TunedNow(engine::Scene& scene) {
    Tuned t;
    if (const auto* line = scene.FindObjectOfType<cafe::ClientLine>(true)) {
        t.respawnTime = line->respawnTime;
        t.maxQueryLenght = line->maxQueryLenght;
        t.mealMaxCount = line->mealMaxCount;
    }
    if (cafe::MoneyFlow::Instance)
        if (const auto* stack =
                cafe::MoneyFlow::Instance->GetComponentInChildren<cafe::PickUpObjects>(true))
            t.carried = stack->maxCountObjects;
    if (const auto* table = scene.FindObjectOfType<cafe::BlankTable>(true))
        t.prepTime = table->timeToCook;
    if (const auto* oven = scene.FindObjectOfType<cafe::Furnace>(true))
        t.bakeTime = oven->timeToCook;
    return t;
}

// What one first play showed, watched frame by frame.
struct FirstPlay {
    std::vector<int> stages;  // each stage as the tutorial entered it
    double doneAt = -1;       // game seconds when stage 7 was entered
    int savedStage = -1;
    bool tutorialIdle = false;  // no routine of the tutorial left running
    Tuned before, after;
    // The one-time quest's reward: taken, and what the wallet gained in that frame.
    bool claimed = false;
    long long gainedAtClaim = 0;
    int reward = 0;
    bool windowClosedAfter = false;
    bool sawClaimJob = false;
    int coinsInWallet = 0, coinsSaved = -1;
};

const FirstPlay& Played() {
    static const FirstPlay play = [] {
        FirstPlay p;
        CafeRun run(std::make_unique<engine::MemoryStore>(), kTutorialCafe);
        CafeBot bot;
        bot.Begin(run.engine());
        engine::Scene& scene = run.scene();
        auto* tutor = scene.FindObjectOfType<cafe::Tutorial>(true);
        auto* window = scene.FindObjectOfType<cafe::QuestSystem>(true);
        if (!tutor || !window) return p;
        p.before = TunedNow(scene);
        for (const auto& q : window->quests)
            if (!q.questReusable) p.reward = q.questReward;
        const std::string completed = cafe::SavedKeys::QuestCompleted(
            cafe::Quest::TypeName(cafe::Quest::QuestStruct::QuestType::ManageClients));
        const float frameTime = run.engine().fixedFrameTime().value_or(1.0f / 60.0f);
        const long frames = static_cast<long>(kFirstPlaySeconds / frameTime);
        bool started = false;
        int claimFrame = -1;
        for (long frame = 0; frame < frames; ++frame) {
            const int coins = cafe::Wallet::Instance->coins;
            bot.BeforeFrame(run.engine());
            run.engine().Frame();
            p.sawClaimJob = p.sawClaimJob || bot.job() == CafeBot::Job::Claim;
            started = started || run.store().HasKey(cafe::SavedKeys::TutorStage);
            if (started && (p.stages.empty() || p.stages.back() != tutor->currentStage)) {
                p.stages.push_back(tutor->currentStage);
                if (tutor->currentStage >= 7 && p.doneAt < 0) p.doneAt = run.engine().clock().time;
            }
            if (!p.claimed && run.store().GetInt(completed, 0) == 1) {
                p.claimed = true;
                p.gainedAtClaim = cafe::Wallet::Instance->coins - coins;
                claimFrame = static_cast<int>(frame);
            }
            // A few seconds after the claim the window is closed again.
            if (claimFrame >= 0 && frame == claimFrame + 5 * 60) {
                p.windowClosedAfter = !window->gameObject().activeInHierarchy();
                if (p.doneAt >= 0) break;
            }
        }
        p.savedStage = run.store().GetInt(cafe::SavedKeys::TutorStage, -1);
        p.tutorialIdle = tutor->runningRoutines() == 0;
        p.after = TunedNow(scene);
        p.coinsInWallet = cafe::Wallet::Instance->coins;
        p.coinsSaved = run.store().GetInt(cafe::SavedKeys::Coins, -1);
        return p;
    }();
    return play;
}

TEST(TutorialBot, FollowsTheTutorialThroughEveryStageToItsEnd) {
    const FirstPlay& p = Played();
    ASSERT_FALSE(p.stages.empty()) << "the tutorial never started";
    // Stage 2 goes back to 1 only when the player walks off a building; the bot does not.
    EXPECT_EQ(p.stages, (std::vector<int>{0, 1, 2, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_GT(p.doneAt, 0) << "the tutorial did not finish in " << kFirstPlaySeconds << " s";
    EXPECT_EQ(p.savedStage, 7);
    EXPECT_TRUE(p.tutorialIdle);
}

TEST(TutorialBot, TheValuesTheTutorialChangedAreBackAtItsEnd) {
    const FirstPlay& p = Played();
    ASSERT_GT(p.doneAt, 0);
    EXPECT_FLOAT_EQ(p.after.respawnTime, p.before.respawnTime);
    EXPECT_EQ(p.after.maxQueryLenght, p.before.maxQueryLenght);
    EXPECT_EQ(p.after.mealMaxCount, p.before.mealMaxCount);
    EXPECT_EQ(p.after.carried, p.before.carried);
    EXPECT_FLOAT_EQ(p.after.prepTime, p.before.prepTime);
    EXPECT_FLOAT_EQ(p.after.bakeTime, p.before.bakeTime);
}

TEST(TutorialBot, ClaimsAFinishedQuestThroughTheWindowAndTheRewardReachesTheWallet) {
    const FirstPlay& p = Played();
    ASSERT_TRUE(p.claimed) << "the serving quest's reward was never taken";
    EXPECT_TRUE(p.sawClaimJob);
    ASSERT_GT(p.reward, 0);
    // Money from the till may come in the same frame; the reward is in it.
    EXPECT_GE(p.gainedAtClaim, p.reward);
    EXPECT_TRUE(p.windowClosedAfter) << "the quest window was left open";
    EXPECT_EQ(p.coinsSaved, p.coinsInWallet);
}

}  // namespace
