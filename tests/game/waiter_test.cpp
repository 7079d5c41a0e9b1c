// Waiter: one trip takes one meal from every oven holding at least two (an oven's last meal
// stays), then walks along every meal shelf and sets down what each takes; meals that fit
// nowhere stay carried. A full stack at an oven takes nothing but still counts the oven.
#include "game/workers/waiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/gameobject.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

constexpr int kOvenA = 41;
constexpr int kOvenB = 42;
// Near enough to a point on the floor to have been there.
constexpr float kThere = 0.6f;

// Both ovens are marked as bought in the constructor, before a test calls Load. A test then bakes
// meals and runs the engine until the counts or the waiter's position show the wanted state.
class Waiters : public WorkerScene {
  protected:
    Waiters() {
        Bought(kOvenA);
        Bought(kOvenB);
    }
    Waiter& TheWaiter() { return Get<Waiter>("waiter"); }
    PickUpObjects& Stack() { return *TheWaiter().pickUpObjects; }
    Furnace& OvenA() { return Get<Furnace>("ovenA"); }
    Furnace& OvenB() { return Get<Furnace>("ovenB"); }
    IngredientBox& ShelfA() { return Get<IngredientBox>("shelfA"); }
    IngredientBox& ShelfB() { return Get<IngredientBox>("shelfB"); }

    // The check holds only for an oven that was empty before. ASSERT_EQ needs a function returning
    // void, and its failure leaves Bake, not the calling test.
    static void Bake(Furnace& oven, int meals) {
        for (int i = 0; i < meals; ++i) oven.SpawnMeal();
        ASSERT_EQ(oven.GetMealsCount(), meals);
    }
    // Where the waiter stands to serve a shelf, and to take from an oven.
    static Vector3 Front(const IngredientBox& shelf) {
        // One unit from the shelf along its forward direction.
        return shelf.transform().position() + shelf.transform().forward();
    }
    static Vector3 MealSlot(const Furnace& oven) { return oven.mealPositions[0]->position(); }
    // Height is ignored, because slots and shelves may lie above the floor the waiter walks on.
    float FlatDistanceTo(Vector3 point) {
        Vector3 d = TheWaiter().transform().position() - point;
        d.y = 0;
        return Magnitude(d);
    }
    // Runs until `done`, calling `watch` every frame.
    bool Watch(const std::function<void()>& watch, const std::function<bool()>& done,
               double seconds) {
        // The watcher runs inside the condition and before `done`, so `done` already sees what was
        // recorded in that frame.
        return RunUntil(
            [&] {
                watch();
                return done();
            },
            seconds);
    }
};

// With one ready oven a trip brings one meal, so three baked meals mean two trips and one meal
// left. The extra 10 seconds show that the remaining meal is not fetched later.
TEST_F(Waiters, FillsAMealShelfFromAnOvenAndLeavesItsLastMeal) {
    Load("waiter");
    Bake(OvenA(), 3);
    ASSERT_TRUE(RunUntil([&] { return ShelfA().GetInredientsCount() == 2; }, 60))
        << "shelf " << ShelfA().GetInredientsCount() << ", oven " << OvenA().GetMealsCount();
    engine.RunSeconds(10);
    EXPECT_EQ(ShelfA().GetInredientsCount(), 2);
    EXPECT_EQ(OvenA().GetMealsCount(), 1) << "the oven's last meal stays for the player";
    EXPECT_EQ(Stack().count(), 0);
    const FoodManager* meal = ShelfA().heldIng.back()->GetComponent<FoodManager>();
    EXPECT_EQ(meal->type, Food::foodType::Meal);
    EXPECT_EQ(meal->foodName, Food::blankOrMealName::Pizza_Margaritta);
    // The shelf's count must also be in the store under the shelf's and the meal's names, not just
    // in the scene.
    EXPECT_EQ(store.GetInt(SavedKeys::ShelfCount("MealShelfA", "Pizza_Margaritta")), 2);
}

// Two ovens with one meal each do not add up to a ready one: the limit of two applies to each oven
// by itself. The count of visited ovens stays 0 and the waiter does not leave its post.
TEST_F(Waiters, AnOvenWithExactlyOneMealIsLeftAlone) {
    Load("waiter");
    engine.RunSeconds(5);  // at its post, in front of the first shelf
    Bake(OvenA(), 1);
    Bake(OvenB(), 1);
    engine.RunSeconds(20);
    EXPECT_EQ(OvenA().GetMealsCount(), 1);
    EXPECT_EQ(OvenB().GetMealsCount(), 1);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(TheWaiter().activeCount, 0);
    EXPECT_LT(FlatDistanceTo(Front(ShelfA())), kThere) << "it waits at its post";
}

// The first trip leaves 4 and 2 meals, the second 3 and 1. From then on only oven A is ready, and
// two more trips bring it down to 1. So shelf A ends with 5 - 1 = 4 and shelf B with 3 - 1 = 2.
TEST_F(Waiters, OneTripTakesOneMealFromEachReadyOven) {
    Load("waiter");
    Bake(OvenA(), 5);
    Bake(OvenB(), 3);
    // -1 means not recorded yet, since 0 would be a possible meal count.
    int mostCarried = 0, ovenAAtFirstDrop = -1, ovenBAtFirstDrop = -1;
    ASSERT_TRUE(Watch(
        [&] {
            mostCarried = std::max(mostCarried, Stack().count());
            // Records the ovens once, in the frame the first meal reaches shelf A. Both must have
            // lost a meal by then, which shows that the waiter collects from both before it
            // unloads.
            if (ovenAAtFirstDrop < 0 && ShelfA().GetInredientsCount() > 0) {
                ovenAAtFirstDrop = OvenA().GetMealsCount();
                ovenBAtFirstDrop = OvenB().GetMealsCount();
            }
        },
        [&] { return OvenA().GetMealsCount() == 1 && Stack().count() == 0; }, 180));
    EXPECT_EQ(mostCarried, 2) << "never more than one meal per oven in a trip";
    EXPECT_EQ(ovenAAtFirstDrop, 4);
    EXPECT_EQ(ovenBAtFirstDrop, 2);
    EXPECT_EQ(ShelfA().GetInredientsCount(), 4);
    EXPECT_EQ(ShelfB().GetInredientsCount(), 2);
    EXPECT_EQ(OvenB().GetMealsCount(), 1);
}

// Three meals allow exactly two trips, and since shelf A takes nothing, both collected meals are
// still in the stack after them.
TEST_F(Waiters, EveryShelfIsVisitedInEveryUnloadingTripAndWhatFitsNowhereStays) {
    Load("waiter");
    ShelfA().SetIngredientBoxCapacity(0);  // full: the margherita fits nowhere
    Bake(OvenA(), 3);
    // Each trip: the oven, then shelf A, then shelf B, though the waiter carries nothing for B.
    int trips = 0;
    // Remembers the last stop reached in the expected order. It begins at shelf B, so a trip
    // counts only if the oven, shelf A and shelf B follow one another; passing a shelf out of turn
    // changes nothing.
    enum { AtOven, AtShelfA, AtShelfB } last = AtShelfB;
    ASSERT_TRUE(Watch(
        [&] {
            if (FlatDistanceTo(MealSlot(OvenA())) < kThere) last = AtOven;
            if (last == AtOven && FlatDistanceTo(Front(ShelfA())) < kThere) last = AtShelfA;
            if (last == AtShelfA && FlatDistanceTo(Front(ShelfB())) < kThere) {
                last = AtShelfB;
                ++trips;
            }
        },
        [&] { return trips == 2; }, 120));
    EXPECT_EQ(Stack().count(), 2) << "both meals stay carried";
    EXPECT_EQ(OvenA().GetMealsCount(), 1);
    EXPECT_EQ(ShelfB().GetInredientsCount(), 0);
}

// With the shelf full, two trips leave two meals in the stack and one in the oven, so no oven is
// ready any more. Room on the shelf must then be reason enough to set out, without a new meal
// being baked.
TEST_F(Waiters, CarriedMealsGoToAShelfThatHasRoomAgainThoughNoOvenIsReady) {
    Load("waiter");
    ShelfA().SetIngredientBoxCapacity(0);
    Bake(OvenA(), 3);
    ASSERT_TRUE(RunUntil([&] { return Stack().count() == 2; }, 120));
    engine.RunSeconds(15);  // the trip ends; now it waits for an oven with two
    ASSERT_EQ(Stack().count(), 2);
    ASSERT_EQ(OvenA().GetMealsCount(), 1);
    ShelfA().SetIngredientBoxCapacity(10);  // customers took from it
    ASSERT_TRUE(RunUntil([&] { return ShelfA().GetInredientsCount() == 2; }, 60))
        << "the meals would wait in its hands for the next oven with two";
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(OvenA().GetMealsCount(), 1);
}

// With room for 0 objects the stack is full from the start. Counting the oven anyway is what sends
// the waiter on to the shelves; otherwise it would have no reason to leave the oven.
TEST_F(Waiters, AFullStackAtAnOvenTakesNothingButTheWaiterStillGoesToUnload) {
    Load("waiter",
         [&] { Find("waiter")->GetComponentInChildren<PickUpObjects>(true)->maxCountObjects = 0; });
    Bake(OvenA(), 3);
    bool wasAtOven = false, thenAtShelf = false;
    ASSERT_TRUE(Watch(
        [&] {
            // The first flag stays set, so the shelf counts only after the oven was reached. Shelf
            // B is watched because it is the last stop of the unloading walk.
            if (FlatDistanceTo(MealSlot(OvenA())) < kThere) wasAtOven = true;
            if (wasAtOven && FlatDistanceTo(Front(ShelfB())) < kThere) thenAtShelf = true;
        },
        [&] { return thenAtShelf; }, 60));
    EXPECT_EQ(OvenA().GetMealsCount(), 3);
    EXPECT_EQ(TheWaiter().activeCount, 1) << "the oven counts as visited";

    // Once there is room, the same waiter must pick up and deliver without being loaded again.
    Stack().maxCountObjects = 8;
    ASSERT_TRUE(RunUntil([&] { return ShelfA().GetInredientsCount() == 1; }, 60));
}

// The oven is ready when the waiter sets out and no longer ready when it arrives, so the limit of
// two has to be checked again at the oven. Otherwise the waiter would take the last meal.
TEST_F(Waiters, MealsTakenWhileTheWaiterWalksLeaveTheOvensLastMealAlone) {
    Load("waiter");
    Bake(OvenA(), 2);
    // The player takes one of the two while the waiter is on its way.
    ASSERT_TRUE(RunUntil(
        [&] {
            // The agent's destination, not the waiter's position, tells when it has chosen the
            // oven; at that moment it is still walking.
            const Vector3 d = TheWaiter().agent->destination() - MealSlot(OvenA());
            return Magnitude(Vector3{d.x, 0, d.z}) < kThere;
        },
        30));
    GameObject& hands = engine.scene().Create("PlayersHands");
    PickUpObjects& players = hands.AddComponent<PickUpObjects>();
    // The player's part is played by a second stack that takes a meal through the oven's own
    // method, bringing it from 2 to 1.
    OvenA().OutputWorker(players);
    ASSERT_EQ(players.count(), 1);
    engine.RunSeconds(15);
    EXPECT_EQ(OvenA().GetMealsCount(), 1);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(ShelfA().GetInredientsCount(), 0);
}

// Without ovens nothing is collected and the waiter stays at its post. Without shelves it still
// makes its two trips, 3 - 1 = 2 meals, and keeps them in the stack.
TEST_F(Waiters, ASceneWithoutOvensOrShelvesKeepsTheGameRunning) {
    struct Case {
        const char* name;
        bool ovens, shelves;
    };
    for (const Case c : {Case{"no ovens", false, true}, Case{"no shelves", true, false}}) {
        SCOPED_TRACE(c.name);
        // The second pass loads again in the same test, so what the first one saved is wiped. That
        // removes the purchases too, which is why both ovens are bought again before Load.
        store.DeleteAll();
        Bought(kOvenA);
        Bought(kOvenB);
        Load("waiter", [&] {
            Waiter& w = TheWaiter();
            w.waitTime = 0;  // every round must still give the frame back
            if (!c.ovens) w.furnaces.clear();
            if (!c.shelves) w.mealBoxes.clear();
        });
        Bake(OvenA(), 3);
        engine.RunSeconds(20);
        if (!c.ovens) {
            EXPECT_EQ(OvenA().GetMealsCount(), 3);
            EXPECT_LT(FlatDistanceTo(Front(ShelfA())), kThere) << "it waits at its post";
        } else {
            EXPECT_EQ(OvenA().GetMealsCount(), 1);
            EXPECT_EQ(Stack().count(), 2) << "what it collected stays carried";
        }
    }
}

// The waiter is switched off while it carries one meal of the first trip. Back on, it must deliver
// that meal and also make the second trip, giving two on the shelf and one left in the oven.
TEST_F(Waiters, AWaiterSwitchedOffAndOnDeliversWhatItCarries) {
    Load("waiter");
    Bake(OvenA(), 3);
    ASSERT_TRUE(RunUntil([&] { return Stack().count() == 1; }, 60));
    TheWaiter().gameObject().SetActive(false);
    engine.RunSeconds(2);
    TheWaiter().gameObject().SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return ShelfA().GetInredientsCount() == 2; }, 60));
    EXPECT_EQ(OvenA().GetMealsCount(), 1);
}

}  // namespace
