// Shelves: a finite shelf takes one matching item per physics step until full, an infinite one
// hands out one fresh copy per time-out (and only to a nearly still player when asked to),
// counts are saved after every change and rebuilt at start in the right look, two shelves of
// the same name share their count, the count panel follows, and a bottle shelf unpacks boxes.
#include "game/stations/ingredient_box.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ui/image.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box_bottle.hpp"
#include "game/stations/ingredient_count_indicator.hpp"
#include "tests/game/shelf_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::shelftest::kAway;
using cafe::shelftest::kInZone;

namespace {

// Runs shelves, stacks and characters in a small scene, either through physics steps, where a
// character in the zone triggers the exchange, or by calling the shelf directly, where each call
// is one exchange.
class Shelves : public cafe::shelftest::ShelfScene {
  protected:
    Shelves() {
        putId = IngredientBox::ingredientPutAction.Subscribe([this] { ++puts; });
    }
    // The notification is static and its lambda holds this, so it has to go before the fixture
    // does.
    ~Shelves() override { IngredientBox::ingredientPutAction.Unsubscribe(putId); }

    // Dereferences without a check, so it is only for items known to carry a FoodManager.
    static FoodManager& IdOf(GameObject& item) { return *item.GetComponent<FoodManager>(); }

    int puts = 0;
    Notification::Id putId = 0;
};

// ---- filling a finite shelf ---------------------------------------------------------------

TEST_F(Shelves, FiniteShelfTakesOneMatchingItemPerPhysicsStepAndLeavesTheRest) {
    IngredientBox& shelf = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Tomato", 3);
    // Starting outside the zone makes the first step after the move the first one that can take an
    // item.
    GameObject& player = MakeCharacter(kAway);
    for (int i = 0; i < 5; ++i) Carry(player, MakeItem("Ingredient_Tomato"));
    // The first frame lets the shelf start and read its saved count before anything is put on it.
    engine.Frame();

    player.transform().set_position(kInZone);
    // The shelf should read 1, 2, 3, 3, 3 and the stack 4, 3, 2, 2, 2: one item moves per step
    // until the three slots are filled, and the last two tomatoes stay in hand.
    for (int step = 1; step <= 5; ++step) {
        RunPhysicsSteps(1);
        SCOPED_TRACE(testing::Message() << "physics step " << step);
        EXPECT_EQ(shelf.GetInredientsCount(), std::min(step, 3));
        EXPECT_EQ(StackOf(player).count(), 5 - std::min(step, 3));
    }
    EXPECT_TRUE(shelf.IsFull());
    EXPECT_EQ(puts, 3);
    // The key is the shelf's name, then the item's name, then IngBoxCount, so renaming a shelf
    // object loses its saved count.
    EXPECT_EQ(Prefs::GetInt("ShelfTomatoIngBoxCount"), 3);

    // The items hop onto slots 0, 1 and 2 and come to rest on them.
    engine.RunSeconds(0.5);
    // An item counts as held as soon as it is taken, but it reaches its slot only after the hop,
    // so its place is checked after half a second.
    for (int i = 0; i < 3; ++i) {
        GameObject* item = shelf.heldIng[static_cast<std::size_t>(i)].get();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->transform().parent(), shelf.ingHolder->child(i));
        EXPECT_TRUE(ApproxEqual(item->transform().localPosition(), vec::zero));
    }
}

TEST_F(Shelves, ShelfRefusesWhatIsNotItsItemAndTakesTheTopmostMatch) {
    // Each case pairs one shelf with one carried item. An ingredient shelf compares ingredients,
    // and a meal shelf wants a baked meal of its own dish, so the raw blank of that same dish is
    // refused.
    struct Case {
        const char* what;
        const char* shelfTemplate;
        const char* shelfItem;
        const char* carried;
        bool meal;  // the carried blank is baked first
        bool taken;
    };
    const std::vector<Case> cases = {
        {"the same ingredient", "ShelfFinite", "Ingredient_Tomato", "Ingredient_Tomato", false,
         true},
        {"another ingredient", "ShelfFinite", "Ingredient_Tomato", "Ingredient_Cheese", false,
         false},
        {"a blank at an ingredient shelf", "ShelfFinite", "Ingredient_Dough",
         "Blank_Pizza_Margaritta", false, false},
        {"the meal of its dish", "MealShelf", "Blank_Pizza_Margaritta", "Blank_Pizza_Margaritta",
         true, true},
        {"a blank of its dish", "MealShelf", "Blank_Pizza_Margaritta", "Blank_Pizza_Margaritta",
         false, false},
        {"a meal of another dish", "MealShelf", "Blank_Pizza_Margaritta", "Blank_Pasta_1", true,
         false},
        {"an ingredient at a meal shelf", "MealShelf", "Blank_Pizza_Margaritta", "Ingredient_Dough",
         false, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 at{x, 0, 0};
        // Shelves of earlier cases stay in the scene, so each new one stands 6 units further along
        // x, out of reach of the zones before it.
        x += 6;
        IngredientBox& shelf =
            MakeShelf(c.shelfTemplate, std::string("S") + c.what, c.shelfItem, 5, at);
        GameObject& player = MakeCharacter(kAway);
        GameObject& item = c.meal ? MakeMeal(c.carried) : MakeItem(c.carried);
        Carry(player, item);
        engine.Frame();
        player.transform().set_position(at + kInZone);
        // One step would do for one item. The extra steps show that a refused item stays refused
        // and is not just late.
        RunPhysicsSteps(3);
        EXPECT_EQ(shelf.GetInredientsCount(), c.taken ? 1 : 0);
        EXPECT_EQ(StackOf(player).count(), c.taken ? 0 : 1);
        player.transform().set_position(kAway);
        RunPhysicsSteps(1);
    }
}

TEST_F(Shelves, TopmostMatchingItemGoesFirstAndOthersStayInOrder) {
    IngredientBox& shelf = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Tomato", 14);
    GameObject& player = MakeCharacter(kAway);
    GameObject& lower = MakeItem("Ingredient_Tomato");
    GameObject& cheese = MakeItem("Ingredient_Cheese");
    GameObject& upper = MakeItem("Ingredient_Tomato");
    for (GameObject* item : {&lower, &cheese, &upper}) Carry(player, *item);
    engine.Frame();
    // The shelf is called directly, so each line moves at most one item and the order can be read
    // after each.
    ASSERT_TRUE(shelf.GiveIngredient(StackOf(player)));
    // GetIngredientToCook gives the newest item on the shelf, which makes it a way to see which
    // one was just taken.
    EXPECT_EQ(shelf.GetIngredientToCook(), &upper);
    ASSERT_TRUE(shelf.GiveIngredient(StackOf(player)));
    // The cheese now lies on top of the lower tomato and is skipped, not treated as the end of the
    // search.
    EXPECT_EQ(shelf.GetIngredientToCook(), &lower);
    EXPECT_FALSE(shelf.GiveIngredient(StackOf(player)));
    ASSERT_EQ(StackOf(player).count(), 1);
    EXPECT_EQ(StackOf(player).inventory[0].get(), &cheese);
}

TEST_F(Shelves, PutNotificationFiresForThePlayerOnlyOncePerItem) {
    IngredientBox& shelf = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Cheese", 14);
    GameObject& player = MakeCharacter(kAway);
    // The 0 makes this a character that does not count as the player.
    GameObject& worker = MakeCharacter(kAway + Vector3(3, 0, 0), 0);
    for (int i = 0; i < 2; ++i) {
        Carry(player, MakeItem("Ingredient_Cheese"));
        Carry(worker, MakeItem("Ingredient_Cheese"));
    }
    engine.Frame();
    EXPECT_TRUE(shelf.GiveIngredient(StackOf(worker)));
    EXPECT_TRUE(shelf.GiveIngredient(StackOf(worker)));
    EXPECT_EQ(puts, 0) << "a storekeeper's items";
    player.transform().set_position(kInZone);
    // Two items need two steps; the other two show that an empty stack adds nothing to the count
    // or the notifications.
    RunPhysicsSteps(4);
    EXPECT_EQ(shelf.GetInredientsCount(), 4);
    // The shelf holds four items but only the player's two were announced, so this counter cannot
    // stand in for the shelf's count.
    EXPECT_EQ(puts, 2);
}

TEST_F(Shelves, FullShelfRefusesStacksAndCreatesNothingMore) {
    IngredientBox& shelf = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Ham", 2);
    engine.Frame();
    EXPECT_TRUE(shelf.AddIng());
    EXPECT_TRUE(shelf.AddIng());
    // AddIng reports a full shelf by returning false, and makes no item then.
    EXPECT_FALSE(shelf.AddIng());
    GameObject& player = MakeCharacter(kAway);
    Carry(player, MakeItem("Ingredient_Ham"));
    EXPECT_FALSE(shelf.GiveIngredient(StackOf(player)));
    // A capacity lowered under the count takes nothing either.
    shelf.SetIngredientBoxCapacity(1);
    // Two items against a capacity of 1 is over and not equal, so the shelf has to test for "at
    // least full".
    EXPECT_FALSE(shelf.GiveIngredient(StackOf(player)));
    EXPECT_EQ(StackOf(player).count(), 1);
    EXPECT_EQ(shelf.GetInredientsCount(), 2);
}

// ---- taking from a finite shelf -----------------------------------------------------------

TEST_F(Shelves, TakingMovesTheNewestItemOnlyWhenTheStackAcceptsIt) {
    // A meal shelf multiplies its capacity by ten at start, so the 1 becomes 10 and both meals
    // below fit.
    IngredientBox& shelf = MakeShelf("MealShelf", "Counter", "Blank_Pasta_2", 1);
    // The last argument is the room in the stack, so one meal fills this customer.
    GameObject& customer = MakeCharacter(kAway, 0, 1);
    engine.Frame();
    EXPECT_FALSE(shelf.TakeIngredient(StackOf(customer))) << "an empty shelf";
    ASSERT_TRUE(shelf.AddIng());
    ASSERT_TRUE(shelf.AddIng());
    // Kept from before the exchange, because afterwards the shelf names another item as its
    // newest.
    GameObject* newest = shelf.GetIngredientToCook();

    ASSERT_TRUE(shelf.TakeIngredient(StackOf(customer)));
    EXPECT_EQ(StackOf(customer).inventory.back().get(), newest);
    EXPECT_EQ(newest->transform().parent(), &StackOf(customer).transform());
    EXPECT_EQ(shelf.GetInredientsCount(), 1);
    EXPECT_EQ(Prefs::GetInt("CounterPasta_2IngBoxCount"), 1);

    // The stack is full now: the last meal stays on the shelf and is still counted.
    GameObject* last = shelf.GetIngredientToCook();
    // The stack has to agree before the shelf lets go. If the item were removed first, a refusal
    // would lose the meal and save a wrong count.
    EXPECT_FALSE(shelf.TakeIngredient(StackOf(customer)));
    EXPECT_EQ(shelf.GetInredientsCount(), 1);
    EXPECT_EQ(last->transform().parent(), shelf.ingHolder->child(0));

    // Thrown to a point (a drive-thru window): the item keeps its parent.
    GameObject& window = scene().Create("Window");
    window.transform().set_position({4, 1, 4});
    // This overload takes a point instead of a stack, so nothing can refuse the item.
    ASSERT_TRUE(shelf.TakeIngredient(window.transform()));
    // The count drops at once, while the item is still on its way to the window.
    EXPECT_EQ(shelf.GetInredientsCount(), 0);
    engine.RunSeconds(0.5);
    EXPECT_EQ(last->transform().parent(), shelf.ingHolder->child(0));
    EXPECT_TRUE(ApproxEqual(last->transform().position(), Vector3(4, 1, 4)));
}

TEST_F(Shelves, DestroyedNewestItemIsForgottenAndNothingIsHandedOut) {
    IngredientBox& shelf = MakeShelf("MealShelf", "Counter", "Blank_Pasta_2", 1);
    // There is room for three, so a failed exchange below cannot be put down to a full stack.
    GameObject& customer = MakeCharacter(kAway, 0, 3);
    GameObject& window = scene().Create("Window");
    engine.Frame();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(shelf.AddIng());

    struct Case {
        const char* taker;
        bool toStack;
    };
    // Both ways of taking meet a dead item in turn, and the shelf goes from 3 to 2 and then to 1.
    for (const Case& c : {Case{"a stack", true}, Case{"a point", false}}) {
        SCOPED_TRACE(c.taker);
        const int before = shelf.GetInredientsCount();
        Ref<GameObject> newest = shelf.GetIngredientToCook();
        Destroy(*newest);
        // Destruction takes effect by the end of the frame, and only then does the reference read
        // as empty.
        engine.Frame();
        ASSERT_FALSE(newest);
        const bool took = c.toStack ? shelf.TakeIngredient(StackOf(customer))
                                    : shelf.TakeIngredient(window.transform());
        // The call spends itself on dropping the dead entry: it returns false although the count
        // went down, and the next live item has to wait for another call.
        EXPECT_FALSE(took);
        EXPECT_EQ(shelf.GetInredientsCount(), before - 1);
        EXPECT_EQ(Prefs::GetInt("CounterPasta_2IngBoxCount"), before - 1);
        EXPECT_EQ(StackOf(customer).count(), 0);
    }
    // The next live item is handed out as usual.
    EXPECT_TRUE(shelf.TakeIngredient(window.transform()));
    EXPECT_EQ(shelf.GetInredientsCount(), 0);
}

// ---- infinite shelves ---------------------------------------------------------------------

TEST_F(Shelves, InfiniteShelfHandsOutOneFreshCopyPerTimeOut) {
    IngredientBox& source = MakeShelf("ShelfInfinite", "Source", "Ingredient_Shrimp", 14);
    source.timeOut = 0.5f;
    // With this off the shelf does not care how fast the player moves, which leaves the time-out
    // as the only limit.
    source.checkIsPlayerStopped = false;
    GameObject& player = MakeCharacter(kInZone);
    // The first copy needs no wait, because a shelf that has just started is ready.
    RunPhysicsSteps(1);
    ASSERT_EQ(StackOf(player).count(), 1);
    EXPECT_FALSE(source.ready);
    // Copies are due about 0, 0.5 and 1.0 s after the first. The checks fall at 0.3, 0.6 and 1.1
    // s, between those moments, so a frame more or less does not matter.
    engine.RunSeconds(0.3);
    EXPECT_EQ(StackOf(player).count(), 1);
    engine.RunSeconds(0.3);
    EXPECT_EQ(StackOf(player).count(), 2);
    engine.RunSeconds(0.5);
    EXPECT_EQ(StackOf(player).count(), 3);

    GameObject* copy = StackOf(player).inventory[0].get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<FoodManager>()->ingName, Food::ingredientsName::Shrimp);
    // A copy goes straight to the stack and is not held by the shelf, so there is nothing to
    // count.
    EXPECT_EQ(source.GetInredientsCount(), 0);
    // The keys are built but an infinite shelf never writes them.
    EXPECT_EQ(source.boxKey, "SourceShrimpIngBoxCount");
    EXPECT_FALSE(Prefs::HasKey(source.boxKey));
    EXPECT_FALSE(Prefs::HasKey(source.boxMaxKey));
}

TEST_F(Shelves, RunningPlayerGetsNothingFromAWatchfulShelfButTheTimeOutRuns) {
    IngredientBox& source = MakeShelf("ShelfInfinite", "Source", "Ingredient_Dough", 14);
    source.timeOut = 0.4f;
    source.checkIsPlayerStopped = true;
    // The path from x = -8 to 8 crosses the zone at z = 1 with the player at speed, and ends well
    // outside it.
    GameObject& player = MakeCharacter({-8, 0, 1});
    NavAgent& agent = *player.GetComponent<NavAgent>();
    agent.speed = 4;
    agent.acceleration = 50;
    engine.RunSeconds(0.2);
    agent.SetDestination({8, 0, 1});
    bool timedOut = false;
    float fastest = 0;
    for (int i = 0; i < 300 && !timedOut; ++i) {
        engine.Frame();
        fastest = std::max(fastest, Magnitude(agent.velocity()));
        // ready turning false is the one sign that the shelf noticed the player, because a runner
        // receives no item to look for.
        timedOut = !source.ready;
    }
    ASSERT_TRUE(timedOut) << "the player never reached the zone";
    // Confirms that the agent really ran. A slow one would count as nearly still and make the
    // empty stack meaningless.
    EXPECT_GE(fastest, 1.0f);
    EXPECT_EQ(StackOf(player).count(), 0);
    // The whole run of 16 units at speed 4 takes about 4 s, so by now the player has left the zone
    // and stopped elsewhere.
    engine.RunSeconds(4);
    EXPECT_EQ(StackOf(player).count(), 0);

    // Standing still at it, the same player is served.
    agent.ResetPath();
    player.transform().set_position(kInZone);
    agent.Warp(kInZone);
    // One second covers what may be left of the 0.4 s time-out and the serving after it.
    engine.RunSeconds(1);
    EXPECT_GE(StackOf(player).count(), 1);
}

TEST_F(Shelves, InfiniteShelfServesNothingToAFullStackOrOneAtItsBoxLimit) {
    IngredientBox& source = MakeShelf("ShelfInfinite", "Source", "Ingredient_Cabbage", 14);
    source.checkIsPlayerStopped = false;
    // The stack has room for 2, and the two hams below fill it.
    GameObject& player = MakeCharacter(kAway, 3, 2);
    Carry(player, MakeItem("Ingredient_Ham"));
    Carry(player, MakeItem("Ingredient_Ham"));
    engine.Frame();
    // Counting the scene's objects catches a copy that is made and then thrown away, which the
    // stack's count would not show.
    const int objects = scene().objectCount();
    source.TakeIngredientInf(StackOf(player));
    EXPECT_EQ(scene().objectCount(), objects) << "no copy is made for a full stack";

    PickUpObjects& stack = StackOf(player);
    // The general room is raised to 8, so the limit on boxes is the only thing that can still stop
    // the shelf.
    stack.maxCountObjects = 8;
    stack.maxBottleBoxes = 1;
    Carry(player, MakeItem("BottleBox"));
    EXPECT_EQ(stack.GetEmptySpaceForBoxes(), 0);
    source.TakeIngredientInf(stack);
    // Two hams and one box make 3. The free space for boxes is 0 here, and that holds back goods
    // that are not boxes as well.
    EXPECT_EQ(stack.count(), 3) << "a player at the box limit gets no cabbage either";
}

TEST_F(Shelves, RefusedCopyIsDestroyedTwoSecondsLater) {
    IngredientBox& source = MakeShelf("ShelfInfinite", "Source", "BottleBox", 14);
    GameObject& player = MakeCharacter(kAway);
    PickUpObjects& stack = StackOf(player);
    Carry(player, MakeItem("BottleBox"));
    Carry(player, MakeItem("BottleBox"));
    engine.Frame();
    stack.maxBottleBoxes = 1;  // lowered under what it holds: -1 free, the copy is refused
    source.TakeIngredientInf(stack);
    ASSERT_EQ(source.transform().childCount(), 4) << "look, holder, mark and the refused copy";
    // The copy is made as the shelf's last child, and the reference turns empty when the object is
    // destroyed.
    Ref<GameObject> copy(&source.transform().child(3)->gameObject());
    EXPECT_EQ(stack.count(), 2);
    // The checks at 1.9 and 2.1 s stand on either side of the two seconds.
    engine.RunSeconds(1.9);
    EXPECT_TRUE(copy);
    engine.RunSeconds(0.2);
    EXPECT_FALSE(copy);
}

// ---- saving and the start-up --------------------------------------------------------------

TEST_F(Shelves, FirstStartWritesZeroAndTheCapacityUnderTheirKeys) {
    MakeShelf("ShelfFinite", "Kitchen", "Ingredient_Mushrooms", 14);
    // The second shelf stands 6 units away, so the two zones do not meet.
    MakeShelf("MealShelf", "Counter", "Blank_Pizza_Proshutto", 14, {6, 0, 0});
    engine.Frame();
    // The default of -1 shows that the zero was really written and is not just the answer for a
    // missing key.
    EXPECT_EQ(Prefs::GetInt("KitchenMushroomsIngBoxCount", -1), 0);
    // The capacity key is spelled differently for the two kinds of shelf, IngBoxCMaxount here and
    // IngBoxMaxCount on the meal shelf. Saved games are read by these exact strings, so changing
    // either one loses the stored value.
    EXPECT_EQ(Prefs::GetInt("KitchenMushroomsIngBoxCMaxount", -1), 14);
    EXPECT_EQ(Prefs::GetInt("CounterPizza_ProshuttoIngBoxCount", -1), 0);
    EXPECT_EQ(Prefs::GetInt("CounterPizza_ProshuttoIngBoxMaxCount", -1), 140)
        << "ten times on a meal shelf";
    EXPECT_EQ(SavedKeys::Owner("KitchenMushroomsIngBoxCount"), "IngredientBox");
}

TEST_F(Shelves, RestartRebuildsThePileWithFreshItemsInTheirLook) {
    MakeShelf("ShelfFinite", "Kitchen", "Ingredient_Pineapple", 14);
    IngredientBox& counter =
        MakeShelf("MealShelf", "Counter", "Blank_Pizza_Margaritta", 14, {6, 0, 0});
    GameObject& player = MakeCharacter(kAway);
    for (int i = 0; i < 3; ++i) Carry(player, MakeItem("Ingredient_Pineapple"));
    engine.Frame();
    player.transform().set_position(kInZone);
    // Four steps for three items, so the whole stack is on the shelf before the restart.
    RunPhysicsSteps(4);
    counter.AddIng();
    counter.AddIng();
    ASSERT_EQ(Prefs::GetInt("KitchenPineappleIngBoxCount"), 3);
    ASSERT_EQ(Prefs::GetInt("CounterPizza_MargarittaIngBoxCount"), 2);

    // Only the saved values cross this line. Shelves, items and the player from before it are
    // gone, so the references above must not be used again and the shelves are made anew under the
    // same names.
    Restart();
    IngredientBox& kitchen2 = MakeShelf("ShelfFinite", "Kitchen", "Ingredient_Pineapple", 14);
    IngredientBox& counter2 =
        MakeShelf("MealShelf", "Counter", "Blank_Pizza_Margaritta", 14, {6, 0, 0});
    engine.Frame();
    ASSERT_EQ(kitchen2.GetInredientsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        GameObject& item = *kitchen2.heldIng[static_cast<std::size_t>(i)];
        // A rebuilt item sits on its slot after a single frame, without the hop of an item that is
        // put there in play.
        EXPECT_EQ(item.transform().parent(), kitchen2.ingHolder->child(i));
        EXPECT_TRUE(ApproxEqual(item.transform().localPosition(), vec::zero));
        EXPECT_EQ(IdOf(item).ingName, Food::ingredientsName::Pineapple);
    }
    ASSERT_EQ(counter2.GetInredientsCount(), 2);
    for (auto& ref : counter2.heldIng) {
        GameObject& meal = *ref;
        EXPECT_EQ(IdOf(meal).type, Food::foodType::Meal);
        // No oven stands in this scene, so there is no price to take over and the template's 10
        // remains.
        EXPECT_EQ(IdOf(meal).cost, 10) << "a shelf's meal keeps its template's price";
        // The first child is the raw look and the second the baked one. Switching only the type to
        // Meal would leave a raw pizza on the counter.
        EXPECT_FALSE(meal.transform().child(0)->gameObject().activeSelf());
        EXPECT_TRUE(meal.transform().child(1)->gameObject().activeSelf());
    }
    // Rebuilding three items must not be saved as three more.
    EXPECT_EQ(Prefs::GetInt("KitchenPineappleIngBoxCount"), 3);
}

// The same dish costs the same whether it was baked or rebuilt on the counter at start: a
// restored meal takes the price of the oven that bakes its dish, a bought one first.
TEST_F(Shelves, RestartRebuildsMealsAtThePriceOfTheirDish) {
    // One oven to place in the scene. bought decides whether its building key is saved, and so
    // whether the oven counts as owned or as still for sale.
    struct Oven {
        int id;
        Food::blankOrMealName dish;
        int mealCost;
        bool bought;
    };
    // price is what each rebuilt meal should cost. With an owned oven at 12 and one for sale at 15
    // it is 12, with only the one for sale it is 15, and with no oven of the dish it is the
    // template's 10.
    struct Case {
        const char* name;
        std::vector<Oven> ovens;
        int price;
    };
    const Case cases[] = {
        {"a bought oven of the dish",
         {{41, Food::blankOrMealName::Pizza_Margaritta, 12, true}},
         12},
        {"a bought oven beside one for sale",
         {{42, Food::blankOrMealName::Pizza_Margaritta, 15, false},
          {43, Food::blankOrMealName::Pizza_Margaritta, 12, true}},
         12},
        {"only an oven for sale", {{44, Food::blankOrMealName::Pizza_Margaritta, 15, false}}, 15},
        {"an oven of another dish only", {{45, Food::blankOrMealName::Pasta_1, 20, true}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Building keys from the case before would leave its ovens bought, so the store is emptied
        // before the scene is made again.
        store.DeleteAll();
        Restart();
        // Ownership is written before any object exists, because the shelf asks for it while it
        // starts.
        for (const Oven& o : c.ovens)
            if (o.bought) Prefs::SetInt(SavedKeys::Building(o.id), 1);
        Prefs::SetInt("CounterPizza_MargarittaIngBoxCount", 3);
        // The shelf first, so it starts before the ovens do.
        IngredientBox& counter = MakeShelf("MealShelf", "Counter", "Blank_Pizza_Margaritta", 14);
        // The fields are set before the first frame, so the starting shelf can read each oven's
        // dish and price although no oven has started yet.
        for (const Oven& o : c.ovens) {
            Furnace& oven =
                *Instantiate(Template("Oven"), {0, 0, -20}, Identity()).GetComponent<Furnace>();
            oven.buildingId = o.id;
            oven.inputFoodName = oven.outputFoodName = o.dish;
            oven.mealCost = o.mealCost;
        }
        engine.Frame();
        ASSERT_EQ(counter.GetInredientsCount(), 3);
        for (auto& meal : counter.heldIng) EXPECT_EQ(IdOf(*meal).cost, c.price);
    }
}

TEST_F(Shelves, TwoShelvesOfTheSameNameShareOneCount) {
    IngredientBox& first = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Sausage", 14);
    IngredientBox& second = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Sausage", 14, {6, 0, 0});
    engine.Frame();
    EXPECT_EQ(first.boxKey, second.boxKey);
    // Only the first shelf changes, and the shared key then holds its count of 2. The second keeps
    // its own 0 in memory, and would write over the key at its next change.
    first.AddIng();
    first.AddIng();
    EXPECT_EQ(Prefs::GetInt(first.boxKey), 2);

    Restart();
    IngredientBox& a = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Sausage", 14);
    IngredientBox& b = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Sausage", 14, {6, 0, 0});
    engine.Frame();
    // Both shelves read the same key at start, so the two saved sausages appear on each of them.
    EXPECT_EQ(a.GetInredientsCount(), 2);
    EXPECT_EQ(b.GetInredientsCount(), 2);
}

TEST_F(Shelves, SavedCountsOutsideTheCapacityRebuildWhatFits) {
    struct Case {
        int saved;
        int shown;
    };
    // The saved count is held between 0 and the capacity of 14. The largest int is among the cases
    // because a loop or a sum that trusted it would run on or overflow.
    for (const Case& c : std::vector<Case>{{5, 5}, {14, 14}, {50, 14}, {2147483647, 14}, {-3, 0}}) {
        SCOPED_TRACE(testing::Message() << "saved " << c.saved);
        Restart();
        // Written after the restart and before the shelf exists, so that the shelf meets the odd
        // value at its first start. Each case overwrites the same key.
        Prefs::SetInt("OddTomatoIngBoxCount", c.saved);
        IngredientBox& shelf = MakeShelf("ShelfFinite", "Odd", "Ingredient_Tomato", 14);
        engine.Frame();
        EXPECT_EQ(shelf.GetInredientsCount(), c.shown);
    }
}

// ---- the count panel ----------------------------------------------------------------------

TEST_F(Shelves, CountPanelShowsTheCountAndFlashesWhileTheShelfIsEmpty) {
    IngredientCountIndicator* panel = IngredientCountIndicator::Instance;
    ASSERT_NE(panel, nullptr);
    // A panel's id is its place among the indicator's children, so uiPanId 1 below means this one.
    Transform& pan1 = *panel->transform().child(1);
    EXPECT_FALSE(pan1.gameObject().activeSelf()) << "hidden until a shelf names it";
    IngredientBox& shelf = MakeShelf("ShelfFinite", "Shelf", "Ingredient_Cheese", 14);
    // Set before the first frame, because the shelf shows its panel while it starts.
    shelf.uiPanId = 1;
    engine.Frame();
    EXPECT_TRUE(pan1.gameObject().activeSelf());
    EXPECT_EQ(panel->PanelText(1), "0/14");
    EXPECT_TRUE(panel->IsAlerting(1));
    // Lets the flash run for a while, so that scale and colour are likely away from their rest
    // values and the checks after AddIng have something to prove.
    engine.RunSeconds(0.3);

    shelf.AddIng();
    EXPECT_EQ(panel->PanelText(1), "1/14");
    EXPECT_FALSE(panel->IsAlerting(1));
    // No frame has passed since AddIng, so ending the alert has to put back both scales and the
    // colour at once and not let the flash run out.
    EXPECT_TRUE(ApproxEqual(pan1.child(0)->localScale(), panel->originScale));
    EXPECT_TRUE(ApproxEqual(pan1.localScale(), vec::one));
    EXPECT_EQ(pan1.GetComponent<Image>()->color, panel->white);

    shelf.RemoveIng();
    EXPECT_EQ(panel->PanelText(1), "0/14");
    // Taking the last item starts the alert again, so it follows the count and not only the
    // start-up.
    EXPECT_TRUE(panel->IsAlerting(1));
    EXPECT_EQ(panel->PanelText(0), "0/0") << "other panels are untouched";
}

TEST_F(Shelves, ShelfWithoutAPanelOrWithoutItsTemplateStillStartsQuietly) {
    Log::ClearRecent();
    IngredientBox& shelf = MakeShelf("ShelfFinite", "Bare", "Ingredient_Tomato", 14);
    // The shelf loses its template and is given a panel id that does not exist before it starts,
    // so both have to be handled in the start-up itself.
    shelf.ingredient = nullptr;
    shelf.uiPanId = 40;
    engine.Frame();
    EXPECT_FALSE(shelf.AddIng());
    GameObject& player = MakeCharacter(kAway);
    Carry(player, MakeItem("Ingredient_Tomato"));
    EXPECT_FALSE(shelf.GiveIngredient(StackOf(player)));
    // Quiet means no crash, not silence: something about the bad setup has to reach the log.
    EXPECT_FALSE(Log::Recent().empty());
}

// ---- the item templates ------------------------------------------------------------------

TEST_F(Shelves, EveryItemTemplateCarriesItsIdentityAndAPileHeight) {
    // value is compared with ingName for an ingredient and with foodName for everything else, so
    // the same number means different things in different rows.
    struct Case {
        const char* name;
        Food::foodType type;
        int value;  // the ingredient or the dish
    };
    // The plain numbers pin the enums' values: a name inserted in the middle shifts those after it
    // and fails here. BottleBox and Bottle share type and dish, so only the BottleBox component
    // tells them apart.
    const std::vector<Case> cases = {
        {"Ingredient_Dough", Food::foodType::Ingredient, 0},
        {"Ingredient_Tomato", Food::foodType::Ingredient, 1},
        {"Ingredient_Cheese", Food::foodType::Ingredient, 2},
        {"Ingredient_Ham", Food::foodType::Ingredient, 3},
        {"Ingredient_Mushrooms", Food::foodType::Ingredient, 4},
        {"Ingredient_Sausage", Food::foodType::Ingredient, 5},
        {"Ingredient_Cabbage", Food::foodType::Ingredient, 6},
        {"Ingredient_Shrimp", Food::foodType::Ingredient, 7},
        {"Ingredient_Pineapple", Food::foodType::Ingredient, 8},
        {"Blank_Pizza_Margaritta", Food::foodType::Blank, 0},
        {"Blank_Pizza_Proshutto", Food::foodType::Blank, 1},
        {"Blank_Pasta_1", Food::foodType::Blank, 2},
        {"Blank_Pasta_2", Food::foodType::Blank, 3},
        {"BottleBox", Food::foodType::Meal, 4},
        {"Bottle", Food::foodType::Meal, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& item = MakeItem(c.name);
        const FoodManager* f = item.GetComponent<FoodManager>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.type);
        if (c.type == Food::foodType::Ingredient)
            EXPECT_EQ(static_cast<int>(f->ingName), c.value);
        else
            EXPECT_EQ(static_cast<int>(f->foodName), c.value);
        // Piles are built from this height, and at zero the items would sink into one another.
        EXPECT_GT(PickUpObjects::HeightOf(item), 0.0f);
        if (c.type == Food::foodType::Blank) {
            ASSERT_GE(item.transform().childCount(), 2);
            EXPECT_TRUE(item.transform().child(0)->gameObject().activeSelf()) << "the raw look";
            EXPECT_FALSE(item.transform().child(1)->gameObject().activeSelf()) << "the baked look";
        }
    }
    GameObject& box = MakeItem("BottleBox");
    EXPECT_NE(box.GetComponent<BottleBox>(), nullptr);
    // The bottles stand under the box's first child, and their number has to match what the shelf
    // unpacks from one box.
    EXPECT_EQ(box.transform().child(0)->childCount(), IngredientBoxBottle::kBottlesPerBox);
}

// ---- the bottle shelf ---------------------------------------------------------------------

class BottleShelves : public Shelves {
  protected:
    // A bottle shelf built in code: a zone, a look, and `slots` slots.
    IngredientBoxBottle& MakeBottleShelf(int slots) {
        GameObject& o = scene().Create("Fridge");
        auto& zone = o.AddComponent<BoxCollider>();
        zone.set_isTrigger(true);
        zone.set_size({2, 1, 1.4f});
        zone.set_center({0, 0.5f, 1});
        // The fields below are filled in before the first frame, in time for the shelf's start.
        auto& shelf = o.AddComponent<IngredientBoxBottle>();
        shelf.ingredient = &Template("BottleBox");
        shelf.bottleTemplate = &Template("Bottle");
        shelf.isFood = true;
        shelf.maxIngCount = 2;  // 20 once started
        // ingHolder is not assigned here, so the shelf has to find it among its children. Keep the
        // look first and the holder second.
        scene().Create("Look", &o.transform());
        GameObject& holder = scene().Create("Holder", &o.transform());
        for (int i = 0; i < slots; ++i)
            scene()
                .Create("Slot", &holder.transform())
                .transform()
                .set_localPosition({0.15f * i, 1, 0});
        return shelf;
    }
};

TEST_F(BottleShelves, BoxUnpacksIntoSixCountedBottlesAndSinksAway) {
    // Twelve slots are fewer than the capacity of 20 but enough for the six bottles of one box.
    IngredientBoxBottle& shelf = MakeBottleShelf(12);
    GameObject& player = MakeCharacter(kAway);
    GameObject& box = MakeItem("BottleBox");
    Carry(player, box);
    engine.Frame();
    EXPECT_EQ(shelf.maxIngCount, 20);
    Ref<GameObject> boxRef(&box);
    player.transform().set_position(kInZone);
    // A step takes one box, not one bottle, so all six bottles are counted at once and the
    // player's put notification fires six times.
    RunPhysicsSteps(1);
    EXPECT_EQ(shelf.GetInredientsCount(), 6);
    EXPECT_EQ(puts, 6);
    EXPECT_EQ(StackOf(player).count(), 0);
    // The stack keeps a separate count of its boxes, which has to fall with the box or the player
    // would stay at the limit.
    EXPECT_EQ(StackOf(player).currentBottleBoxes, 0);
    for (int i = 0; i < 6; ++i) {
        // The bottles are new objects on the first six slots; the box itself is not held by the
        // shelf.
        GameObject& bottle = *shelf.heldIng[static_cast<std::size_t>(i)];
        EXPECT_EQ(bottle.transform().parent(), shelf.ingHolder->child(i));
        EXPECT_EQ(bottle.GetComponent<FoodManager>()->cost, 5);
    }
    // The emptied box lasts for about a second while it sinks, so it is looked for at 0.9 and
    // again at 1.1 s.
    engine.RunSeconds(0.9);
    EXPECT_TRUE(boxRef);
    engine.RunSeconds(0.2);
    EXPECT_FALSE(boxRef);
    EXPECT_EQ(Prefs::GetInt(shelf.boxKey), 6);
    // The key carries the dish's name, Water_1, and not that of the box or bottle template.
    EXPECT_EQ(shelf.boxKey, "FridgeWater_1IngBoxCount");
}

TEST_F(BottleShelves, ShelfWithRoomForFewerStillReceivesAllSixButCountsWhatFits) {
    IngredientBoxBottle& shelf = MakeBottleShelf(12);
    GameObject& worker = MakeCharacter(kAway, 0);
    Carry(worker, MakeItem("BottleBox"));
    engine.Frame();
    // Lowered only after the start, because the start itself sets the capacity to 20.
    shelf.SetIngredientBoxCapacity(4);
    ASSERT_TRUE(shelf.GiveIngredient(StackOf(worker)));
    // The whole box is accepted as long as there is any room: four bottles fill the count and the
    // other two are made without being counted.
    EXPECT_EQ(shelf.GetInredientsCount(), 4);
    EXPECT_EQ(puts, 0) << "a worker's box";
    // Bottles five and six wait on the slot of the full count, uncounted.
    EXPECT_EQ(shelf.ingHolder->child(4)->childCount(), 2);
    EXPECT_FALSE(shelf.GiveIngredient(StackOf(worker)));
}

TEST_F(BottleShelves, RestartRebuildsBottlesFromTheBottleTemplate) {
    MakeBottleShelf(12);
    GameObject& player = MakeCharacter(kInZone);
    Carry(player, MakeItem("BottleBox"));
    // The player already stands in the zone, so two steps are enough for the box to be unpacked
    // and its count of 6 saved.
    RunPhysicsSteps(2);
    Restart();
    IngredientBoxBottle& shelf = MakeBottleShelf(12);
    engine.Frame();
    // The saved number counts bottles, so it comes back as six bottles and not as six boxes of
    // six.
    ASSERT_EQ(shelf.GetInredientsCount(), 6);
    GameObject& bottle = *shelf.heldIng[0];
    // The shelf's own ingredient is the box, so a rebuild that used it, as other shelves do, would
    // give the wrong name here and a BottleBox component below.
    EXPECT_EQ(bottle.name, "Bottle");
    EXPECT_EQ(bottle.GetComponent<BottleBox>(), nullptr);
}

}  // namespace
