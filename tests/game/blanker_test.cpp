// Blanker: a cycle takes one ingredient from each of its shelves, lays them on its prep table
// and works the table until they have become one blank; while a shelf is empty it sleeps in
// place, and a shelf emptied on its way keeps it retrying in front of the shelf.
#include "game/workers/blanker.hpp"

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/fx/particle_effect.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/ingredient_box.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

constexpr int kTable = 21;

class Blankers : public WorkerScene {
  protected:
    Blankers() { Bought(kTable); }
    Blanker& TheBlanker() { return Get<Blanker>("blanker"); }
    BlankTable& Table() { return Get<BlankTable>("table"); }
    IngredientBox& Dough() { return Get<IngredientBox>("dough"); }
    IngredientBox& Tomato() { return Get<IngredientBox>("tomato"); }
    static void Fill(IngredientBox& shelf, int items) {
        for (int i = 0; i < items; ++i) ASSERT_TRUE(shelf.AddIng());
    }
};

TEST_F(Blankers, ACycleTurnsOneIngredientFromEachShelfIntoOneBlank) {
    Load("blanker");
    ASSERT_EQ(TheBlanker().blankTable.get(), &Table());
    Fill(Dough(), 2);
    Fill(Tomato(), 2);
    bool sawCooking = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (TheBlanker().blankerState == Blanker::BlankerState::Cooking &&
                TheBlanker().anim->GetBool("Cooking"))
                sawCooking = true;
            return Table().GetBlanksCount() == 1;
        },
        60));
    EXPECT_TRUE(sawCooking);
    EXPECT_EQ(Dough().GetInredientsCount(), 1);
    EXPECT_EQ(Tomato().GetInredientsCount(), 1);
    EXPECT_EQ(Table().GetIngType1Count(), 0);
    EXPECT_EQ(TheBlanker().pickUpObjects->count(), 0);
    ASSERT_TRUE(RunUntil(
        [&] { return TheBlanker().blankerState == Blanker::BlankerState::TakeIngredient; }, 5));
    EXPECT_FALSE(TheBlanker().anim->GetBool("Cooking"));

    // The second cycle uses up the rest.
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 2; }, 60));
    EXPECT_EQ(Dough().GetInredientsCount(), 0);
    EXPECT_EQ(Tomato().GetInredientsCount(), 0);
}

// Nobody taking the blanks: the table's pile stops at eight and the blanker sleeps, taking up
// its work again once a blank is taken.
TEST_F(Blankers, EightBlanksWaitingOnTheTableLetItSleepUntilOneIsTaken) {
    Load("blanker");
    for (int i = 0; i < 8; ++i) Table().SpawnBlank();
    Fill(Dough(), 3);
    Fill(Tomato(), 3);
    engine.RunSeconds(20);
    EXPECT_EQ(Table().GetBlanksCount(), 8);
    EXPECT_TRUE(TheBlanker().sleep->isPlaying());
    EXPECT_EQ(Dough().GetInredientsCount(), 3);

    Table().RemoveBlank(*Table().blanks.back());
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 8; }, 60));
    EXPECT_EQ(Dough().GetInredientsCount(), 2);
    engine.RunSeconds(20);
    EXPECT_EQ(Table().GetBlanksCount(), 8) << "no ninth";
}

TEST_F(Blankers, WhileAShelfIsEmptyItSleepsInPlaceUntilItIsFilled) {
    Load("blanker");
    Fill(Dough(), 5);
    const Vector3 at = TheBlanker().transform().position();
    engine.RunSeconds(4);
    EXPECT_LT(Magnitude(TheBlanker().transform().position() - at), 0.05f);
    EXPECT_TRUE(TheBlanker().sleep->isPlaying());
    EXPECT_EQ(Dough().GetInredientsCount(), 5);

    Fill(Tomato(), 1);
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 1; }, 60));
    EXPECT_FALSE(TheBlanker().sleep->isPlaying());
    EXPECT_EQ(Dough().GetInredientsCount(), 4);
}

TEST_F(Blankers, AShelfEmptiedOnItsWayKeepsItAtThatShelfUntilRefilled) {
    Load("blanker");
    Fill(Dough(), 1);
    Fill(Tomato(), 1);
    // Once the dough is carried, the player takes the tomato.
    ASSERT_TRUE(RunUntil([&] { return TheBlanker().pickUpObjects->count() == 1; }, 30));
    ASSERT_TRUE(Tomato().RemoveIng());
    engine.RunSeconds(8);
    EXPECT_EQ(TheBlanker().blankerState, Blanker::BlankerState::TakeIngredient);
    EXPECT_EQ(Table().GetBlanksCount(), 0);
    Fill(Tomato(), 1);
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 1; }, 60));
}

TEST_F(Blankers, AStackTooSmallForEveryShelfStillReachesTheTable) {
    Load("blanker",
         [&] { TheBlanker().GetComponentInChildren<PickUpObjects>(true)->maxCountObjects = 1; });
    Fill(Dough(), 1);
    Fill(Tomato(), 1);
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 1; }, 60))
        << "a full stack before the last shelf once kept the blanker retrying for good";
    EXPECT_EQ(TheBlanker().pickUpObjects->count(), 0);
    EXPECT_EQ(Tomato().GetInredientsCount(), 1);
}

}  // namespace
