// The oven: baking turns whatever lies at the bottom of a stack into a meal at the oven's price
// after its baking time, blanks of its dish go in from the player's stack, meals go out one per
// visit, buying it puts its dish on the menu (again at every start-up) and raises the star only
// on a real purchase, and both piles come back after a restart with their looks and price.
#include "game/stations/furnace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/food.hpp"
#include "game/core/menu.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/player_star.hpp"
#include "game/economy/wallet.hpp"
#include "game/minigames/mini_game.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/unlock_building_manager.hpp"
#include "game/stations/work_space_collision.hpp"
#include "tests/game/station_scene.hpp"

using namespace engine;
using namespace cafe;

namespace {

using stationtest::kAway;
// The id under which the store keeps this oven's building level. It has to agree with the id in
// the Oven template, or StartBoughtCafe would mark another building as bought.
constexpr int kOvenId = 1;
// The Oven template's dish: its blank template's object is named after it.
const char* const kBlankName = "Pizza_Margaritta";

// A test can start the cafe several times, and every start replaces the scene while the store
// stays. The members player, stack, cook and oven are pointed at the new objects each time, but a
// Furnace reference or an item a test kept from an earlier start must not be used after the next
// one.
class Ovens : public stationtest::StationScene {
  protected:
    // One start-up of the cafe around an oven from the Oven template, built in one batch as a
    // scene file loads. Called again it is the next start-up with the same store.
    Furnace& StartCafe(int mealCost = 12, float timeToCook = 2) {
        // The previous cafe goes first, so a repeated start has one wallet, one menu and one oven,
        // and whatever state reappears was read from the store.
        engine.NewScene();
        Scene& s = scene();
        s.BeginBatch();
        s.Create("Effects").AddComponent<Tweens>();
        s.Create("Wallet").AddComponent<Wallet>();
        s.Create("Menu").AddComponent<Menu>();
        GameObject& star = s.Create("LevelStar");
        s.Create("Level", &star.transform()).AddComponent<engine::Text>();
        s.Create("Manager").AddComponent<UnlockBuildingManager>();
        player = &MakeCharacter("Player", 3, kAway);
        stack = player->GetComponentInChildren<PickUpObjects>();
        GameObject& cookBody = MakeCharacter("Cook", 0, {0, 0, -20});
        cook = cookBody.GetComponentInChildren<PickUpObjects>();
        // Marks this stack as the cook's, the counterpart to the player's stack. The body stands
        // at z = -20, away from the oven at the origin, so the cook acts only when a test calls
        // the oven with this stack.
        cook->isCook = true;
        GameObject& o = Instantiate(files.Template(s, "Oven"), Vector3{0, 0, 0}, Identity());
        oven = o.GetComponent<Furnace>();
        // Price and baking time are set before the batch ends and the first frame runs, so they
        // are in place when the oven starts up and rebuilds its saved meals.
        oven->mealCost = mealCost;
        oven->timeToCook = timeToCook;
        star.AddComponent<PlayerStar>();
        s.EndBatch();
        engine.Frame();
        return *oven;
    }
    // Writes level 1 before the scene is built, so the oven comes up as already bought and no
    // purchase takes place. Pile counts a test stored beforehand are left alone and are loaded by
    // the same start.
    Furnace& StartBoughtCafe(int mealCost = 12, float timeToCook = 2) {
        Prefs::SetInt(SavedKeys::Building(kOvenId), 1);
        return StartCafe(mealCost, timeToCook);
    }

    // Fills in the current oven as the station. The qualified name is needed, because this
    // one-argument version hides the inherited one it calls.
    void StandIn(const char* path) { StationScene::StandIn(oven->gameObject(), path); }

    // Judges by the looks alone, not by FoodManager: the raw child must be off and the finished
    // child on. An item with fewer than two children gives false whatever its type is.
    static bool LooksBaked(const GameObject& item) {
        const Transform& t = item.transform();
        return t.childCount() > 1 && !t.child(0)->gameObject().activeSelf() &&
               t.child(1)->gameObject().activeSelf();
    }
    // Dereferences without a check, so the item must exist and carry a FoodManager.
    static const FoodManager& IdOf(const Ref<GameObject>& item) {
        return *item->GetComponent<FoodManager>();
    }

    // The cook's stack and the oven of the latest start-up; StartCafe assigns both anew.
    Ref<PickUpObjects> cook;
    Ref<Furnace> oven;
};

// ---- baking ---------------------------------------------------------------------------------

TEST_F(Ovens, BakingTurnsWhateverLiesAtTheBottomIntoAMealAtTheOvensPriceAfterTimeToCook) {
    // Each case changes the item, the price or the time, so a fixed price or duration in the oven
    // could match one row but not all three.
    struct Case {
        const char* bottom;
        int mealCost;
        float timeToCook;
    };
    const Case cases[] = {{"Blank_Pizza_Margaritta", 12, 2.0f},
                          {"Blank_Pasta_1", 7, 1.0f},  // another dish: the oven does not look
                          {"Ingredient_Tomato", 12, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        Furnace& furnace = StartBoughtCafe(c.mealCost, c.timeToCook);
        // Carry stacks in the order of the list: the first name ends up at the bottom, which is
        // inventory.front(), and the second lies above it.
        auto items = Carry(*cook, {c.bottom, "Blank_Pizza_Margaritta"});
        const Ref<GameObject> bottom = items[0], above = items[1];
        // The upper item's price is noted before baking, since it comes from the template and the
        // test can only require that it stays the same.
        const int aboveCost = IdOf(above).cost;

        furnace.Process(*cook);
        EXPECT_TRUE(furnace.IsAction(WorkSpace::actions::process));
        auto* group = furnace.progress->GetComponentInParent<CanvasGroup>(true);
        ASSERT_NE(group, nullptr);
        EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the progress bar shows while baking";
        // Stops 0.1 s short of the end and then runs 0.2 s, so the change is caught between the
        // two: for 2 s that is 1.9 and 2.1, for 0.5 s it is 0.4 and 0.6. Even in the shortest case
        // 80 percent of the time has passed here, which is why the bar must be more than half
        // full.
        engine.RunSeconds(c.timeToCook - 0.1);
        EXPECT_NE(IdOf(bottom).type, Food::foodType::Meal) << "not before timeToCook";
        EXPECT_FALSE(LooksBaked(*bottom));
        EXPECT_GT(furnace.progress->fillAmount, 0.5f);

        engine.RunSeconds(0.2);
        EXPECT_EQ(IdOf(bottom).type, Food::foodType::Meal);
        EXPECT_EQ(IdOf(bottom).cost, c.mealCost);
        // An item without a second child has no finished look to switch to, so only its type and
        // price can be checked.
        if (bottom->transform().childCount() > 1) {
            EXPECT_TRUE(LooksBaked(*bottom));
        }
        EXPECT_FLOAT_EQ(group->alpha, 0.0f);
        EXPECT_EQ(IdOf(above).type, Food::foodType::Blank) << "only the bottom item bakes";
        EXPECT_EQ(IdOf(above).cost, aboveCost);
        EXPECT_EQ(cook->inventory.front(), bottom) << "baking happens in the cook's hands";
    }
}

// Follows one blank through the whole station: the player delivers it, BlankOut gives it to the
// cook, Process bakes it, InReadyMeal puts it on the meal pile and OutputWorker hands it on. Each
// step needs what the one before it left behind.
TEST_F(Ovens, CookBakesABlankFromTheOvenAndSetsTheMealDownForTheWaiter) {
    Furnace& furnace = StartBoughtCafe(12, 1.0f);
    Carry(*stack, {"Blank_Pizza_Margaritta"});
    StandIn("Main/InZone");
    engine.RunSeconds(1.0);
    ASSERT_EQ(furnace.GetBlanksCount(), 1);
    // The player leaves the input zone before the cook starts, so the zone cannot change the pile
    // while the cook's steps are being counted.
    StepAway();

    furnace.BlankOut(*cook);
    EXPECT_EQ(cook->count(), 0) << "the blank leaves only after inputTimeout";
    // The small extra time carries the run past the delay, so the result does not hang on which
    // frame the delay ends in.
    engine.RunSeconds(furnace.inputTimeout + 0.05);
    ASSERT_EQ(cook->count(), 1);
    EXPECT_EQ(furnace.GetBlanksCount(), 0);
    furnace.Process(*cook);
    engine.RunSeconds(1.1);
    furnace.InReadyMeal(*cook);
    EXPECT_EQ(cook->count(), 0);
    ASSERT_EQ(furnace.GetMealsCount(), 1);
    EXPECT_EQ(furnace.meals[0]->transform().parent(), furnace.mealPositions[0].get());

    // The same stack plays the waiter. InReadyMeal has just emptied it, so the one item it holds
    // after OutputWorker must have come from the meal pile.
    PickUpObjects& waiter = *cook;
    furnace.OutputWorker(waiter);
    ASSERT_EQ(waiter.count(), 1);
    EXPECT_EQ(IdOf(waiter.inventory[0]).type, Food::foodType::Meal);
    EXPECT_EQ(IdOf(waiter.inventory[0]).cost, 12);
    // The only meal is gone by now, so this call meets an empty pile and must leave the count at
    // 1.
    furnace.OutputWorker(waiter);
    EXPECT_EQ(waiter.count(), 1) << "an empty oven hands out nothing";
}

// ---- the player's zones -------------------------------------------------------------------

TEST_F(Ovens, InputZoneTakesOnlyBlanksOfTheOvensDishTopmostFirst) {
    Furnace& furnace = StartBoughtCafe();
    // From the bottom the stack is margaritta, dough, pasta, margaritta. The zone takes index 3
    // and then index 0, passing over the two items between them, which close up to indexes 0 and 1
    // in their old order.
    auto items = Carry(*stack, {"Blank_Pizza_Margaritta", "Ingredient_Dough", "Blank_Pasta_1",
                                "Blank_Pizza_Margaritta"});
    StandIn("Main/InZone");
    // Longer than two deliveries need, so dough or pasta would have had time to go in too if the
    // oven accepted them.
    engine.RunSeconds(3.0);
    ASSERT_EQ(furnace.GetBlanksCount(), 2);
    EXPECT_EQ(furnace.blanks[0], items[3]) << "the topmost match goes first";
    EXPECT_EQ(furnace.blanks[1], items[0]);
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->inventory[0], items[1]);
    EXPECT_EQ(stack->inventory[1], items[2]);
    EXPECT_EQ(furnace.blanks[0]->transform().parent(), furnace.blankPositions[0].get());
    EXPECT_EQ(furnace.blanks[1]->transform().parent(), furnace.blankPositions[1].get())
        << "blanks go round the input slots";
    // The stored count follows the pile during play, without a restart or a separate save call.
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceBlanks(kBlankName)), 2);
}

TEST_F(Ovens, OutputZoneHandsOverOneMealPerZoneTimeOut) {
    // The counts must be in the store before StartBoughtCafe, because the oven builds its piles
    // from them while it starts.
    Prefs::SetInt(SavedKeys::FurnaceBlanks(kBlankName), 0);
    Prefs::SetInt(SavedKeys::FurnaceMeals(kBlankName), 3);
    Furnace& furnace = StartBoughtCafe();
    ASSERT_EQ(furnace.GetMealsCount(), 3);
    auto& zone = *furnace.gameObject().Find("Main/OutZone")->GetComponent<WorkSpaceCollision>();
    StandIn("Main/OutZone");
    engine.RunFrames(3);
    EXPECT_EQ(stack->count(), 1) << "one meal at the first call";
    // Counted from the first hand-over, this reaches 0.8 of a time-out, and the later run brings
    // it to about 3.3. Hand-overs fall at about 0, 1 and 2 time-outs, so the count stays at 1 here
    // and all three meals are out at the end.
    engine.RunSeconds(zone.timeOut * 0.8);
    EXPECT_EQ(stack->count(), 1) << "no second meal within the zone's time-out";
    engine.RunSeconds(zone.timeOut * 2.5);
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(furnace.GetMealsCount(), 0);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceMeals(kBlankName)), 0);
}

TEST_F(Ovens, AMealBakedInThePlayersHandsOffersTheSlicingGameAndOneBakedForTheCookDoesNot) {
    const struct {
        const char* name;
        bool player;  // the player's own stack, else the cook's
    } cases[] = {{"player", true}, {"cook", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case saved, so the second case does not begin with its piles.
        store.DeleteAll();
        Furnace& furnace = StartBoughtCafe(12, 1);
        GameObject& gameObject = scene().Create("PizzaCut");
        auto& game = gameObject.AddComponent<MiniGame>();
        // With the camera moves off, the start of the game does not wait for them.
        game.cameraFlowIn = game.cameraFlowOut = false;
        GameObject& zone = scene().Create("SliceZone");
        game.interactionZone = &zone;
        // The game belongs to the new scene, so it can be attached only after the cafe has
        // started, and again in every case.
        furnace.sliceMiniGame = &game;
        engine.Frame();
        PickUpObjects& hands = c.player ? *stack : *cook;
        Carry(hands, {"Blank_Pizza_Margaritta"});
        furnace.Process(hands);
        // Covers both waits in a row, 1 s of baking and then inputTimeout before the game begins,
        // with 0.1 s to spare.
        engine.RunSeconds(1.0 + furnace.inputTimeout + 0.1);
        // Both cases run the same calls on the same kind of blank, so the owner of the stack is
        // the only thing that can decide between a game and none.
        EXPECT_EQ(game.gameInProgress, c.player);
        EXPECT_EQ(furnace.sliceGame, c.player);
    }
}

TEST_F(Ovens, OvenWithASlicingGameHandsOutNoFurtherMealUntilTheGameRefusedOrEnded) {
    struct Case {
        const char* name;
        bool zoneShown;  // a game whose interaction zone is hidden refuses to start
    };
    const Case cases[] = {{"refused", false}, {"played", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        Prefs::SetInt(SavedKeys::FurnaceBlanks(kBlankName), 0);
        // Two meals are needed: one that leads to the game, and one still on the pile to show that
        // Out is refusing and has not simply run out.
        Prefs::SetInt(SavedKeys::FurnaceMeals(kBlankName), 2);
        Furnace& furnace = StartBoughtCafe();
        GameObject& gameObject = scene().Create("PizzaCut");
        auto& game = gameObject.AddComponent<MiniGame>();
        game.cameraFlowIn = game.cameraFlowOut = false;
        game.transitionDuration = 0.2f;
        GameObject& zone = scene().Create("SliceZone");
        zone.SetActive(c.zoneShown);
        game.interactionZone = &zone;
        furnace.sliceMiniGame = &game;
        engine.Frame();

        // The player stands in no zone here, so the test sets the output action itself and then
        // calls Out directly, which lets it choose the exact moment of each attempt.
        furnace.actionId = static_cast<int>(WorkSpace::actions::output);
        furnace.Out(*stack);
        EXPECT_EQ(stack->count(), 1);
        // sliceGame is the flag that holds meals back. It goes up with the first meal, before the
        // game has begun, and comes down when the game refuses to start or has ended.
        EXPECT_TRUE(furnace.sliceGame);
        furnace.Out(*stack);
        EXPECT_EQ(stack->count(), 1) << "nothing while the game is pending";
        engine.RunSeconds(furnace.inputTimeout + 0.05);
        EXPECT_EQ(game.gameInProgress, c.zoneShown);
        if (c.zoneShown) {
            EXPECT_TRUE(furnace.sliceGame) << "the game runs";
            // Well past the 0.2 s transition, so the refusal below is met while the game is fully
            // running and not while it is still opening.
            engine.RunSeconds(2.0);
            furnace.Out(*stack);
            EXPECT_EQ(stack->count(), 1) << "nothing while the game runs";
            game.EndMiniGame();
            // EndMiniGame is followed by time for the closing transition; the flag is checked only
            // once gameInProgress is down.
            engine.RunSeconds(2.0);
            ASSERT_FALSE(game.gameInProgress);
        }
        EXPECT_FALSE(furnace.sliceGame);
        // The same call that was refused before now takes the second saved meal, so the stack goes
        // from 1 to 2.
        furnace.Out(*stack);
        EXPECT_EQ(stack->count(), 2);
    }
}

// ---- buying -------------------------------------------------------------------------------

TEST_F(Ovens, BuyingPutsTheDishOnTheMenuAtEveryStartUpAndRaisesTheStarOnlyOnThePurchase) {
    // Enough coins for the purchase; the oven starts unbought because no building level has been
    // stored.
    Prefs::SetInt(SavedKeys::Coins, 1000);
    Furnace& furnace = StartCafe();
    EXPECT_EQ(Menu::Instance->GetMealCount(), 0);
    EXPECT_EQ(PlayerStar::Instance->level, 0);
    player->transform().set_position(furnace.transform().position());
    // Standing on the oven pays for it over several frames. The loop ends in the frame the level
    // changes, so the checks below see the menu and the star right at the purchase, and 600 frames
    // bound the wait if it never comes.
    for (int frame = 0; frame < 600 && furnace.GetBuildingLevel() == 0; ++frame) engine.Frame();
    ASSERT_EQ(furnace.GetBuildingLevel(), 1);
    ASSERT_EQ(Menu::Instance->GetMealCount(), 1);
    EXPECT_EQ(Menu::Instance->GetMealName(0), Food::blankOrMealName::Pizza_Margaritta);
    EXPECT_EQ(PlayerStar::Instance->level, 1);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::PlayerLevel), 1);

    // Two restarts, so that a star raised by every start would climb to 2 and then 3. The menu is
    // a new object each time, so a count of 1 means the oven added its dish again. The reference
    // furnace is dead after StartCafe, hence the use of oven.
    for (int startUp = 0; startUp < 2; ++startUp) {
        SCOPED_TRACE(startUp);
        StartCafe();
        EXPECT_EQ(oven->GetBuildingLevel(), 1);
        ASSERT_EQ(Menu::Instance->GetMealCount(), 1) << "the dish again, once";
        EXPECT_EQ(PlayerStar::Instance->level, 1) << "a start-up is no purchase";
        EXPECT_EQ(Prefs::GetInt(SavedKeys::PlayerLevel), 1);
    }
}

// ---- saved piles --------------------------------------------------------------------------

TEST_F(Ovens, RestartRestoresBlanksInTheirLookAndMealsAsMealsAtTheOvensPrice) {
    Furnace& first = StartBoughtCafe(12, 0.5f);
    EXPECT_TRUE(Prefs::HasKey(SavedKeys::FurnaceBlanks(kBlankName)));
    // The default of -1 tells a stored 0 from a missing key: an oven that starts with empty piles
    // has to write both counts.
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceMeals(kBlankName), -1), 0);
    Carry(*stack, {"Blank_Pizza_Margaritta", "Blank_Pizza_Margaritta", "Blank_Pizza_Margaritta"});
    StandIn("Main/InZone");
    engine.RunSeconds(3.0);
    StepAway();
    ASSERT_EQ(first.GetBlanksCount(), 3);
    // One of the three blanks is taken, baked and set down, which leaves 2 blanks and 1 meal, two
    // different numbers that would show a mix-up of the keys.
    first.BlankOut(*cook);
    engine.RunSeconds(first.inputTimeout + 0.05);
    first.Process(*cook);
    engine.RunSeconds(0.6);
    first.InReadyMeal(*cook);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceBlanks(kBlankName)), 2);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceMeals(kBlankName)), 1);

    // Everything checked from here on was rebuilt from two stored integers, as no item of the
    // first cafe survives the new scene.
    Furnace& again = StartBoughtCafe(12);
    ASSERT_EQ(again.GetBlanksCount(), 2);
    ASSERT_EQ(again.GetMealsCount(), 1);
    for (const auto& blank : again.blanks) {
        EXPECT_EQ(IdOf(blank).type, Food::foodType::Blank);
        EXPECT_EQ(IdOf(blank).foodName, Food::blankOrMealName::Pizza_Margaritta);
        EXPECT_FALSE(LooksBaked(*blank));
        // Restored blanks all hang on the first slot, unlike those brought in through the zone,
        // which are spread over the slots in turn.
        EXPECT_EQ(blank->transform().parent(), again.blankPositions[0].get());
    }
    const Ref<GameObject> meal = again.meals[0];
    EXPECT_EQ(IdOf(meal).type, Food::foodType::Meal);
    EXPECT_EQ(IdOf(meal).cost, 12);
    EXPECT_TRUE(LooksBaked(*meal));
    EXPECT_EQ(meal->transform().parent(), again.mealPositions[0].get());

    // The restored piles serve as the ones they stand for.
    StandIn("Main/OutZone");
    engine.RunFrames(3);
    StepAway();
    ASSERT_EQ(stack->count(), 1);
    // The very object that was restored is handed over. Taking it lowers the stored meal count
    // from 1 to 0 and leaves the blanks at 2.
    EXPECT_EQ(stack->inventory[0], meal);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceMeals(kBlankName)), 0);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::FurnaceBlanks(kBlankName)), 2);
}

TEST_F(Ovens, SavedCountsOutOfRangeRebuildAPlausiblePileInsteadOfFloodingTheScene) {
    struct Case {
        int saved, restored;
    };
    // A negative count gives an empty pile, a usual one is kept exactly, and a huge one is cut to
    // 200. The same number goes into both keys, so the limits are checked for blanks and meals
    // alike.
    const Case cases[] = {{-4, 0}, {5, 5}, {2000000000, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        store.DeleteAll();
        Prefs::SetInt(SavedKeys::FurnaceBlanks(kBlankName), c.saved);
        Prefs::SetInt(SavedKeys::FurnaceMeals(kBlankName), c.saved);
        Furnace& furnace = StartBoughtCafe();
        EXPECT_EQ(furnace.GetBlanksCount(), c.restored);
        EXPECT_EQ(furnace.GetMealsCount(), c.restored);
    }
}

}  // namespace
