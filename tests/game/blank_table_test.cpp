// The prep table: a blanker's batch of laid ingredients becomes exactly one blank after
// timeToCook, the blank pile comes back from its saved count on slot 0, the output zone moves
// blanks onto the player's stack while the player stays, the cook's WorkerOut refuses when
// there is nothing to give or no room, and the input zone only offers the cutting game.
#include "game/stations/blank_table.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/wallet.hpp"
#include "game/minigames/mini_game.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/unlock_building_manager.hpp"
#include "game/stations/work_space_collision.hpp"
#include "tests/game/station_scene.hpp"

using namespace engine;
using namespace cafe;

namespace {

using stationtest::kAway;
// Tests the prep table in a small simulated cafe with a player, a worker and the PrepTable
// template. StartCafe plays one launch over the fixture's store; tests then put the player in a
// zone or call the worker methods directly, let simulated time pass, and compare the table's
// lists, the carrying stacks and the saved count. Laid ingredients become a blank on the pile, and
// blanks leave it for a stack, with the saved count following the pile. A second StartCafe keeps
// the store but replaces the scene, so it also sets the fixture's references anew.
constexpr int kTableId = 2;
// The PrepTable template's blank template is named after its dish.
const char* const kBlankName = "Pizza_Margaritta";

// A cutting game that only counts who asked to play; it never starts.
class CountingGame : public MiniGame {
  public:
    int offers = 0;
    Ref<GameObject> askedBy;
    void Start() override {}
    // Returning false tells the table that no game began, so it can offer the game again at the
    // next time-out.
    bool Try_StartMiniGame(GameObject& playerCollider) override {
        ++offers;
        askedBy = &playerCollider;
        return false;
    }
};

// Stands in for the blanker: only its list of shelves, under the name the table reads.
class ShelfListProbe : public Behaviour {
  public:
    std::vector<Ref<IngredientBox>> ingredientBoxes;
};
CAFE_REGISTER(ShelfListProbe) {
    type.Base<Behaviour>().Field("ingredientBoxes", &ShelfListProbe::ingredientBoxes);
}

class PrepTables : public stationtest::StationScene {
  protected:
    // One start-up of a cafe around a bought table from the PrepTable template; called again
    // it is the next start-up with the same store.
    BlankTable& StartCafe(float timeToCook = 2) {
        // The saved level of 1 marks the table as bought, and has to be in the store before the
        // scene that reads it starts.
        Prefs::SetInt(SavedKeys::Building(kTableId), 1);
        engine.NewScene();
        Scene& s = scene();
        // Creation runs as one batch, so the player, the worker and the table are in place, and
        // timeToCook is set, before the first frame.
        s.BeginBatch();
        s.Create("Effects").AddComponent<Tweens>();
        s.Create("Wallet").AddComponent<Wallet>();
        s.Create("Manager").AddComponent<UnlockBuildingManager>();
        player = &MakeCharacter("Player", 3, kAway);
        stack = player->GetComponentInChildren<PickUpObjects>();
        GameObject& workerBody = MakeCharacter("Blanker", 0, {0, 0, -20});
        worker = workerBody.GetComponentInChildren<PickUpObjects>();
        worker->isCook = true;
        GameObject& t = Instantiate(files.Template(s, "PrepTable"), Vector3{0, 0, 0}, Identity());
        table = t.GetComponent<BlankTable>();
        table->timeToCook = timeToCook;
        s.EndBatch();
        engine.Frame();
        // The bought table pops up from a flat scale at start: let it settle before anything
        // is laid on it.
        engine.RunSeconds(0.5);
        return *table;
    }

    void StandIn(const char* path) { StationScene::StandIn(table->gameObject(), path); }
    float ProgressAlpha() const {
        return table->progress->GetComponentInParent<CanvasGroup>(true)->alpha;
    }
    // Reads the store and not the table, so a pile that changed without being saved shows up as a
    // difference.
    int SavedBlanks() const { return Prefs::GetInt(SavedKeys::BlankTableCount(kBlankName)); }

    Ref<PickUpObjects> worker;
    Ref<BlankTable> table;
};

// ---- the blanker's batch --------------------------------------------------------------------

TEST_F(PrepTables, LaidBatchBecomesExactlyOneBlankAfterTimeToCook) {
    struct Case {
        int ingredients;
        int blanksAfter;
    };
    // Three ingredients and a single one both give one blank, since the batch counts and not its
    // size; an empty batch gives none.
    const Case cases[] = {{3, 1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ingredients);
        store.DeleteAll();
        BlankTable& t = StartCafe(1.5f);
        // A blank at the bottom of the worker's stack is no ingredient: it stays.
        std::vector<const char*> carried{"Blank_Pizza_Margaritta"};
        for (int i = 0; i < c.ingredients; ++i) carried.push_back("Ingredient_Dough");
        auto items = Carry(*worker, carried);

        t.WorkerIn(*worker);
        // Allows one time-out for each ingredient, plus a spare one and 0.1 s: four time-outs and
        // 0.1 s for three ingredients. The spare one would let a table that wrongly takes the
        // blank do so before the check.
        engine.RunSeconds(t.inputTimeout * (c.ingredients + 1) + 0.1);
        ASSERT_EQ(t.GetIngType1Count(), c.ingredients);
        ASSERT_EQ(worker->count(), 1);
        EXPECT_EQ(worker->inventory[0], items[0]);
        for (const auto& laid : t.ingType1) {
            EXPECT_EQ(laid->transform().parent(), t.ingredientPositions[0].get());
            EXPECT_NE(laid->GetComponent<Rigidbody>(), nullptr) << "laid items settle";
        }
        // WorkerProcess empties ingType1 at once, so the references are copied first. A reference
        // whose object has been destroyed tests false below.
        const std::vector<Ref<GameObject>> laid = t.ingType1;

        t.WorkerProcess(*worker);
        EXPECT_EQ(t.GetIngType1Count(), 0);
        if (c.ingredients > 0) {
            EXPECT_FLOAT_EQ(ProgressAlpha(), 1.0f);
            EXPECT_TRUE(t.cookEffect[0]->isPlaying());
        }
        engine.RunSeconds(0.2);
        for (const auto& item : laid) EXPECT_FALSE(item) << "a batch uses its ingredients up";
        // 1.2 s on top of the 0.2 s above makes 1.4 s, just short of the 1.5 s cooking time; the
        // next 0.2 s reach 1.6 s.
        engine.RunSeconds(1.5 - 0.2 - 0.1);
        EXPECT_EQ(t.GetBlanksCount(), 0) << "not before timeToCook";

        engine.RunSeconds(0.2);
        ASSERT_EQ(t.GetBlanksCount(), c.blanksAfter);
        EXPECT_EQ(SavedBlanks(), c.blanksAfter);
        EXPECT_FLOAT_EQ(ProgressAlpha(), 0.0f);
        EXPECT_FALSE(t.cookEffect[0]->isPlaying());
        if (c.blanksAfter > 0) {
            EXPECT_EQ(t.blanks[0]->transform().parent(), t.blankPositions[0].get());
            EXPECT_EQ(t.blanks[0]->GetComponent<FoodManager>()->type, Food::foodType::Blank);
        }
    }
}

// ---- the saved pile -------------------------------------------------------------------------

TEST_F(PrepTables, SavedCountRestoresThePileStackedOnSlotZero) {
    struct Case {
        int saved;
        int shown;
    };
    // A count no player can have made is not trusted to flood the table.
    const Case cases[] = {{3, 3}, {0, 0}, {-4, 0}, {1000000, 200}};
    // A negative saved count gives an empty pile, and 1000000 is cut to 200.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        store.DeleteAll();
        Prefs::SetInt(SavedKeys::BlankTableCount(kBlankName), c.saved);
        BlankTable& t = StartCafe();
        engine.RunSeconds(1.0);
        ASSERT_EQ(t.GetBlanksCount(), c.shown);
        // Starting at -1 lets the first blank lie at height 0 and still pass the strict
        // comparison.
        float below = -1;
        for (const auto& blank : t.blanks) {
            ASSERT_TRUE(blank);
            EXPECT_EQ(blank->transform().parent(), t.blankPositions[0].get());
            const Vector3 at = blank->transform().localPosition();
            EXPECT_GT(at.y, below) << "each blank lies above the one before";
            below = at.y;
        }
    }
}

TEST_F(PrepTables, FirstStartWritesAnEmptyPileAndLaterStartsKeepWhatWasLeft) {
    BlankTable& t = StartCafe();
    EXPECT_TRUE(Prefs::HasKey(SavedKeys::BlankTableCount(kBlankName)));
    EXPECT_EQ(SavedBlanks(), 0);
    t.SpawnBlank();
    t.SpawnBlank();
    EXPECT_EQ(SavedBlanks(), 2);
    // From here the test goes through table, which StartCafe has pointed at the new scene's table;
    // t still refers to the one from the first launch.
    StartCafe();
    EXPECT_EQ(table->GetBlanksCount(), 2);
    ASSERT_TRUE(table->WorkerOut(*worker));
    EXPECT_EQ(SavedBlanks(), 1);
    StartCafe();
    EXPECT_EQ(table->GetBlanksCount(), 1);
}

// ---- the player's zones ---------------------------------------------------------------------

TEST_F(PrepTables, OutputZoneMovesBlanksWhileThePlayerStaysNewestFirst) {
    Prefs::SetInt(SavedKeys::BlankTableCount(kBlankName), 3);
    BlankTable& t = StartCafe();
    // The table's own list shrinks as blanks leave, so this copy keeps the order they were piled
    // in, with pile[2] the newest.
    const std::vector<Ref<GameObject>> pile = t.blanks;
    StandIn("Main/OutZone");
    engine.RunSeconds(t.inputTimeout * 3 + 0.3);
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->inventory[0], pile[2]) << "the newest blank comes first";
    EXPECT_EQ(stack->inventory[2], pile[0]);
    EXPECT_EQ(t.GetBlanksCount(), 0);
    EXPECT_EQ(SavedBlanks(), 0);
}

TEST_F(PrepTables, LeavingTheOutputZoneOrAFullStackStopsTheMove) {
    Prefs::SetInt(SavedKeys::BlankTableCount(kBlankName), 6);
    BlankTable& t = StartCafe();
    StandIn("Main/OutZone");
    // Three frames are enough for the first blank but not for the second, so the player leaves
    // between two moves.
    engine.RunFrames(3);
    ASSERT_EQ(stack->count(), 1);
    StepAway();
    engine.RunSeconds(2.0);
    EXPECT_EQ(stack->count(), 1) << "no blank once the player has left";
    EXPECT_EQ(t.GetBlanksCount(), 5);

    // The stack already holds 1, so a limit of 3 leaves room for two more, and 5 - 2 = 3 blanks
    // stay on the table.
    stack->maxCountObjects = 3;
    StandIn("Main/OutZone");
    engine.RunSeconds(3.0);
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(t.GetBlanksCount(), 3);
    EXPECT_EQ(SavedBlanks(), 3);
}

TEST_F(PrepTables, InputZoneOffersTheCuttingGameAfterEveryTimeOutAndTakesNothing) {
    BlankTable& t = StartCafe();
    auto& game = t.gameObject().AddComponent<CountingGame>();
    t.cookMiniGame = &game;
    Carry(*stack, {"Ingredient_Dough", "Ingredient_Tomato"});
    auto& zone = *t.gameObject().Find("Main/InZone")->GetComponent<WorkSpaceCollision>();
    StandIn("Main/InZone");
    engine.RunFrames(3);
    EXPECT_EQ(game.offers, 1);
    EXPECT_EQ(game.askedBy, player) << "the game is asked for the player, not its stack";
    EXPECT_EQ(t.actionId, 0) << "the offer is over at once";
    // The first offer came on entering the zone; three more time-outs make 1 + 3 = 4, and the
    // extra 0.05 s keeps the last one from falling on the edge.
    engine.RunSeconds(zone.timeOut * 3 + 0.05);
    EXPECT_EQ(game.offers, 4) << "offered again after every zone time-out";
    EXPECT_EQ(stack->count(), 2) << "the table never takes the player's ingredients";
    EXPECT_EQ(t.GetIngType1Count(), 0);
}

TEST_F(PrepTables, InputStepOffersNothingWhileAnInputIsInProgress) {
    BlankTable& t = StartCafe();
    auto& game = t.gameObject().AddComponent<CountingGame>();
    t.cookMiniGame = &game;
    // The action is set by hand to play a step already under way. A running input blocks the
    // offer; with output set, In still offers the game and leaves actionId at 0.
    t.actionId = static_cast<int>(WorkSpace::actions::input);
    t.In(*stack);
    EXPECT_EQ(game.offers, 0);
    t.actionId = static_cast<int>(WorkSpace::actions::output);
    t.In(*stack);
    EXPECT_EQ(game.offers, 1);
    EXPECT_EQ(t.actionId, 0);
}

// ---- the cook -------------------------------------------------------------------------------

TEST_F(PrepTables, WorkerOutGivesTheNewestBlankOrRefusesAndChangesNothing) {
    BlankTable& t = StartCafe();
    EXPECT_FALSE(t.WorkerOut(*worker)) << "an empty table";
    EXPECT_EQ(worker->count(), 0);

    t.SpawnBlank();
    t.SpawnBlank();
    const Ref<GameObject> newest = t.blanks[1];
    // With a limit of 1, the one ingredient already fills the stack. The refusal must leave the
    // pile, the saved count and the newest blank's parent as they were.
    worker->maxCountObjects = 1;
    Carry(*worker, {"Ingredient_Dough"});
    EXPECT_FALSE(t.WorkerOut(*worker)) << "a full stack";
    EXPECT_EQ(t.GetBlanksCount(), 2);
    EXPECT_EQ(SavedBlanks(), 2);
    EXPECT_EQ(newest->transform().parent(), t.blankPositions[0].get());

    worker->maxCountObjects = 4;
    EXPECT_TRUE(t.WorkerOut(*worker));
    EXPECT_EQ(worker->inventory.back(), newest);
    EXPECT_EQ(t.GetBlanksCount(), 1);
    EXPECT_EQ(SavedBlanks(), 1);
}

TEST_F(PrepTables, BlankDestroyedElsewhereIsForgottenAndTheCountSavedAgain) {
    BlankTable& t = StartCafe();
    t.SpawnBlank();
    // The blank is destroyed without going through the table. The WorkerOut call that follows must
    // find nothing to give, drop the dead entry and save the count as 0.
    Destroy(*t.blanks[0]);
    engine.Frame();
    EXPECT_FALSE(t.WorkerOut(*worker));
    EXPECT_EQ(t.GetBlanksCount(), 0);
    EXPECT_EQ(SavedBlanks(), 0);
}

TEST_F(PrepTables, TableKeepsTheBlankersShelvesAndHearsItsHiring) {
    // StartCafe is not used here, because the probe has to be set as the blanker inside the batch,
    // before the table's first frame fills ingBox from it.
    engine.NewScene();
    Scene& s = scene();
    s.BeginBatch();
    s.Create("Effects").AddComponent<Tweens>();
    GameObject& t = Instantiate(files.Template(s, "PrepTable"), Vector3{0, 0, 0}, Identity());
    BlankTable& prep = *t.GetComponent<BlankTable>();
    auto& probe = s.Create("Blanker", &t.transform()).AddComponent<ShelfListProbe>();
    auto& dough = s.Create("DoughShelf").AddComponent<IngredientBox>();
    auto& cheese = s.Create("CheeseShelf").AddComponent<IngredientBox>();
    probe.ingredientBoxes = {&dough, &cheese};
    prep.blanker = &probe;
    s.EndBatch();
    engine.Frame();
    ASSERT_EQ(prep.ingBox.size(), 2u);
    EXPECT_EQ(prep.ingBox[0], &dough);
    EXPECT_EQ(prep.ingBox[1], &cheese);
    EXPECT_FALSE(prep.isBlanker);
    // The hiring is reported by method name through the registry, so the table has to keep
    // BlankerHired registered under that name.
    ASSERT_TRUE(Registry::Call(prep, "BlankerHired"));
    EXPECT_TRUE(prep.isBlanker);
}

}  // namespace
