// Cook: bakes a blank fetched from its oven's input, or from the prep table once the tutorial
// is past its fourth stage, with the two halves of its clip (the blank vanishes into the oven
// at the first middle and comes back a meal at the second), its agent off while it works, and
// sets the meal down on the oven's meal slot.
#include "game/workers/cook.hpp"

#include <gtest/gtest.h>

#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/furnace.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

constexpr int kOven = 31;
constexpr int kTable = 32;

class Cooks : public WorkerScene {
  protected:
    Cooks() {
        Bought(kOven);
        Bought(kTable);
    }
    Cook& TheCook() { return Get<Cook>("cook"); }
    Furnace& Oven() { return Get<Furnace>("oven"); }
    BlankTable& Table() { return Get<BlankTable>("table"); }
    void Stage(int stage) { store.SetInt(SavedKeys::TutorStage, stage); }
    // Every renderer of the carried bottom item is off.
    bool BottomHidden() {
        PickUpObjects& stack = *TheCook().pickUpObjects;
        if (stack.count() == 0 || !stack.inventory.front()) return false;
        for (MeshRenderer* r : stack.inventory.front()->GetComponentsInChildren<MeshRenderer>(true))
            if (r->enabled()) return false;
        return true;
    }
};

TEST_F(Cooks, ABlankFromTheOvensInputIsBakedWithTheClipAndSetDownAsAMeal) {
    Load("cook");
    Oven().SpawnBlank();
    ASSERT_EQ(Oven().GetBlanksCount(), 1);
    bool hiddenWhileOff = false, agentOffWhileCooking = false, shownAgainBeforeWalking = true;
    ASSERT_TRUE(RunUntil(
        [&] {
            const Cook& cook = TheCook();
            if (cook.cookState == Cook::CookState::Cooking && !cook.agent->enabled()) {
                agentOffWhileCooking = true;
                if (BottomHidden()) hiddenWhileOff = true;
            }
            if (cook.cookState == Cook::CookState::PutOnTable &&
                (!cook.agent->enabled() || BottomHidden()))
                shownAgainBeforeWalking = false;
            return Oven().GetMealsCount() == 1;
        },
        60));
    EXPECT_TRUE(agentOffWhileCooking);
    EXPECT_TRUE(hiddenWhileOff) << "the blank is inside the oven between the two middles";
    EXPECT_TRUE(shownAgainBeforeWalking);
    EXPECT_EQ(Oven().GetBlanksCount(), 0);
    EXPECT_EQ(TheCook().pickUpObjects->count(), 0);
    const FoodManager* meal = Oven().meals.front()->GetComponent<FoodManager>();
    EXPECT_EQ(meal->type, Food::foodType::Meal);
    EXPECT_EQ(meal->cost, Oven().mealCost);
    EXPECT_TRUE(RunUntil([&] { return TheCook().cookState == Cook::CookState::Waiting; }, 2));
}

TEST_F(Cooks, ThePrepTableIsIgnoredUntilTheTutorialIsPastItsFourthStage) {
    Stage(4);
    Load("cook");
    Table().SpawnBlank();
    engine.RunSeconds(5);
    EXPECT_EQ(TheCook().cookState, Cook::CookState::Waiting);
    EXPECT_TRUE(TheCook().sleep->isPlaying());
    EXPECT_EQ(Table().GetBlanksCount(), 1);

    Stage(5);
    ASSERT_TRUE(RunUntil([&] { return Oven().GetMealsCount() == 1; }, 60));
    EXPECT_EQ(Table().GetBlanksCount(), 0);
    EXPECT_FALSE(TheCook().sleep->isPlaying());
}

// Nobody buying: with eight meals waiting on the oven the cook leaves the table's blanks alone
// (what the player puts in the oven's input is still baked).
TEST_F(Cooks, EightMealsWaitingOnTheOvenKeepItFromThePrepTable) {
    Stage(5);
    Load("cook");
    for (int i = 0; i < 8; ++i) Oven().SpawnMeal();
    Table().SpawnBlank();
    engine.RunSeconds(10);
    EXPECT_EQ(TheCook().cookState, Cook::CookState::Waiting);
    EXPECT_EQ(Table().GetBlanksCount(), 1);

    Oven().SpawnBlank();
    ASSERT_TRUE(RunUntil([&] { return Oven().GetMealsCount() == 9; }, 60));
    EXPECT_EQ(Table().GetBlanksCount(), 1);

    Oven().meals.clear();
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 0; }, 30));
}

TEST_F(Cooks, BlanksOnTheOvensInputComeBeforeThoseOnThePrepTable) {
    Stage(5);
    Load("cook");
    Table().SpawnBlank();
    Oven().SpawnBlank();
    ASSERT_TRUE(RunUntil([&] { return TheCook().pickUpObjects->count() > 0; }, 30));
    EXPECT_EQ(Oven().GetBlanksCount(), 0);
    EXPECT_EQ(Table().GetBlanksCount(), 1);
}

TEST_F(Cooks, EveryBlankTakenFromTheTableIsBakedEvenWithNoMoreWorkComing) {
    Stage(5);
    Load("cook");
    Table().SpawnBlank();
    Table().SpawnBlank();
    // Both blanks go onto the cook's stack at the table; only the bottom one is baked a cycle.
    ASSERT_TRUE(RunUntil([&] { return Oven().GetMealsCount() == 2; }, 90))
        << "the second blank stayed in the cook's hands";
    EXPECT_EQ(TheCook().pickUpObjects->count(), 0);
}

TEST_F(Cooks, ATableEmptiedWhileTheCookWalksThereSendsItBackToWaiting) {
    Stage(5);
    Load("cook");
    Table().SpawnBlank();
    ASSERT_TRUE(
        RunUntil([&] { return TheCook().cookState == Cook::CookState::TakeIngredients; }, 5));
    engine.RunSeconds(0.5);
    Table().RemoveBlank(*Table().blanks.back());
    ASSERT_TRUE(RunUntil([&] { return TheCook().cookState == Cook::CookState::Waiting; }, 5));
    EXPECT_EQ(TheCook().pickUpObjects->count(), 0);
}

}  // namespace
