// Storekeeper: one trip takes one of each kind it does not carry from the storage room's
// sources (two of each at a capacity of exactly 8) and unloads each onto the kitchen shelf of
// its kind; only as many kitchen shelves as active sources are visited, a kind still carried
// is not taken again, and an unbought shelf unit is passed by.
#include "game/workers/storekeeper.hpp"

#include <gtest/gtest.h>

#include <map>

#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/ingredient_box.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

constexpr int kRoom = 11;
constexpr int kUnit = 12;

class Storekeepers : public WorkerScene {
  protected:
    Storekeeper& Keeper() { return Get<Storekeeper>("keeper"); }
    PickUpObjects& Stack() { return *Keeper().pickUpObjects; }
    IngredientBox& ShelfA() { return Get<IngredientBox>("unit/shelfA"); }
    IngredientBox& ShelfB() { return Get<IngredientBox>("unit/shelfB"); }
    // The carried items by ingredient.
    std::map<Food::ingredientsName, int> Carried() {
        std::map<Food::ingredientsName, int> kinds;
        for (auto& item : Stack().inventory)
            if (item)
                if (auto* f = item->GetComponent<FoodManager>()) ++kinds[f->ingName];
        return kinds;
    }
};

TEST_F(Storekeepers, OneTripRestocksTheKitchenShelvesFromTheStorageRoom) {
    Bought(kRoom);
    Bought(kUnit);
    Load("storekeeper");
    ASSERT_EQ(Stack().maxCountObjects, 8);
    ASSERT_TRUE(RunUntil(
        [&] { return ShelfA().GetInredientsCount() == 2 && ShelfB().GetInredientsCount() == 2; },
        60))
        << "dough " << ShelfA().GetInredientsCount() << ", tomato "
        << ShelfB().GetInredientsCount();
    EXPECT_EQ(Keeper().activeCount, 3);
    // Two of each at a capacity of exactly 8; the cheese has no shelf among the first three
    // entries and stays carried.
    RunUntil([&] { return Carried()[Food::ingredientsName::Dough] == 0; }, 5);
    auto carried = Carried();
    EXPECT_EQ(carried[Food::ingredientsName::Cheese], 2);
    EXPECT_EQ(carried[Food::ingredientsName::Dough], 0);
    EXPECT_EQ(carried[Food::ingredientsName::Tomato], 0);
    EXPECT_EQ(
        store.GetInt(SavedKeys::ShelfCount(ShelfA().gameObject().name, ShelfA().ingredient->name)),
        2);

    // The next trip brings dough and tomato again, but no third and fourth cheese.
    ASSERT_TRUE(RunUntil([&] { return ShelfA().GetInredientsCount() == 4; }, 60));
    EXPECT_EQ(Carried()[Food::ingredientsName::Cheese], 2);
}

TEST_F(Storekeepers, ATripTakesTwoOfEachKindOnlyAtACapacityOfExactlyEight) {
    struct Case {
        int capacity;
        int eachKind;
    };
    for (const Case c : {Case{4, 1}, Case{8, 2}, Case{9, 1}}) {
        SCOPED_TRACE(c.capacity);
        Bought(kRoom);
        Load("storekeeper", [&] {
            // Nowhere to unload: what one trip takes stays in the stack.
            Keeper().warehouses.clear();
            Keeper().GetComponentInChildren<PickUpObjects>(true)->maxCountObjects = c.capacity;
        });
        RunUntil([&] { return Stack().count() == 3 * c.eachKind; }, 40);
        engine.RunSeconds(5);  // a second trip would take no more: every kind is carried
        auto carried = Carried();
        EXPECT_EQ(Stack().count(), 3 * c.eachKind);
        EXPECT_EQ(carried[Food::ingredientsName::Dough], c.eachKind);
        EXPECT_EQ(carried[Food::ingredientsName::Tomato], c.eachKind);
        EXPECT_EQ(carried[Food::ingredientsName::Cheese], c.eachKind);
    }
}

TEST_F(Storekeepers, ShelvesOfAnUnboughtUnitAreSkippedAndNothingIsLost) {
    Bought(kRoom);
    Load("storekeeper");
    RunUntil([&] { return Stack().count() == 6; }, 40);
    engine.RunSeconds(10);
    EXPECT_EQ(ShelfA().GetInredientsCount(), 0);
    EXPECT_EQ(Stack().count(), 6) << "what it could not put down stays carried";
}

TEST_F(Storekeepers, WithNoSourceUnlockedItStaysWhereItIs) {
    Bought(kUnit);
    Load("storekeeper");
    const Vector3 at = Keeper().transform().position();
    engine.RunSeconds(5);
    EXPECT_EQ(Keeper().activeCount, 0);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_LT(Magnitude(Keeper().transform().position() - at), 0.05f);
}

TEST_F(Storekeepers, AShelfListShorterThanTheActiveSourcesIsWalkedToItsEndOnly) {
    Bought(kRoom);
    Bought(kUnit);
    Load("storekeeper", [&] { Keeper().warehouses.resize(1); });
    ASSERT_TRUE(RunUntil([&] { return ShelfA().GetInredientsCount() == 2; }, 60));
    engine.RunSeconds(3);
    EXPECT_EQ(ShelfB().GetInredientsCount(), 0);
}

}  // namespace
