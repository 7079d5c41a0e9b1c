// The tutorial in the small cafe of tests/game/content/tutorial/cafe.json: a first play walked
// through every stage in order, with the values it changes on the customer line, the stack,
// the prep table and the oven put back when they should be; relaunches in the middle of the
// buildings and at the oven; launches after stage 5 that only finish; a tutorial with nothing
// to show.
#include "game/progression/tutorial.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/physics/collider.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/customers/client_line.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/wallet.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"

using namespace engine;
using namespace cafe;

namespace {

const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/tutorial/cafe.json";

// Places in the fixture (world x, z): where the player stands to do each thing.
const Vector3 kFarAway{0, 0, -12};
const Vector3 kStarterCash{-6, 0, -6};
const Vector3 kNearPrepTable{8, 0, -5.5};  // within 5 of its way point, outside its zone
const Vector3 kPrepTableZone{8, 0, -2};
const Vector3 kPrepTableOut{10, 0, -2};
const Vector3 kNearOven{-8, 0, -5.5};
const Vector3 kOvenZone{-8, 0, -2};
const Vector3 kOvenIn{-10.4f, 0, -2};
const Vector3 kOvenOut{-5.6f, 0, -2};
const Vector3 kSourceDough{-10, 0, 8.9f};
const Vector3 kSourceTomato{-6, 0, 8.9f};
const Vector3 kKitchenDough{4, 0, 9};
const Vector3 kKitchenTomato{9, 0, 9};
const Vector3 kMealShelfZone{0, 0, 5};
const Vector3 kTillCash{4, 0, -2};

constexpr int kStackCapacity = 6;  // the fixture's player carries 6, not the default 8

bool Holds(const PickUpObjects& stack, Food::foodType type) {
    for (const auto& item : stack.inventory)
        if (const auto* f = item ? item->GetComponent<FoodManager>() : nullptr;
            f && f->type == type)
            return true;
    return false;
}

bool HoldsIngredient(const PickUpObjects& stack, Food::ingredientsName name) {
    for (const auto& item : stack.inventory)
        if (const auto* f = item ? item->GetComponent<FoodManager>() : nullptr;
            f && f->type == Food::foodType::Ingredient && f->ingName == name)
            return true;
    return false;
}

float FlatDistance(Vector3 a, Vector3 b) { return Magnitude(Vector3(a.x - b.x, 0, a.z - b.z)); }

class TutorialScene : public ::testing::Test {
  protected:
    TutorialScene() : files(SceneFiles::DefaultContentDir()) {
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~TutorialScene() override { Prefs::Use(nullptr); }

    // The cafe with the store as it is; `beforeStart` may change objects before they start.
    void Load(const std::function<void()>& beforeStart = {}) {
        Scene& scene = engine.NewScene("tutorial");
        files.LoadFile(scene, kFixture);
        Stack().maxCountObjects = kStackCapacity;
        if (beforeStart) beforeStart();
        stages.clear();
        engine.Frame();
    }

    GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    template <class T>
    T& Get(const std::string& id) {
        GameObject* o = Find(id);
        EXPECT_NE(o, nullptr) << id;
        T* c = o ? o->GetComponentInChildren<T>(true) : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    Tutorial& Tutor() { return Get<Tutorial>("tutor"); }
    ClientLine& Line() { return Get<ClientLine>("clientLine"); }
    PickUpObjects& Stack() { return Get<PickUpObjects>("player"); }
    LineController& PathLine() { return Get<LineController>("pathLine"); }
    BlankTable& Table() { return Get<BlankTable>("prepTable"); }
    Furnace& Oven() { return Get<Furnace>("oven"); }
    CashHolder& TillPile() { return Get<CashHolder>("tillCash"); }
    GameObject& Arrow() { return *Find("arrow/pointer"); }
    Transform& WayPoint(int i) {
        return *Tutor().tutorTransforms[static_cast<std::size_t>(i)].point;
    }
    LocalEventAnalytics& Events() {
        return dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    }
    LocalProgressAnalytics& Progress() {
        return dynamic_cast<LocalProgressAnalytics&>(Services::ProgressAnalytics());
    }

    void StandAt(Vector3 at) { Find("player")->transform().set_position(at); }
    int SavedStage() { return store.GetInt(SavedKeys::TutorStage, -1); }
    int ActiveSegments() {
        int n = 0;
        for (Transform* s : PathLine().transform().children())
            if (s->gameObject().activeSelf()) ++n;
        return n;
    }

    // Runs frames until `done` or `seconds` of game time; notes every stage the tutorial
    // enters on the way.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine.clock().time + seconds;
        for (;;) {
            NoteStage();
            if (done()) return true;
            if (engine.clock().time >= end) return false;
            engine.Frame();
        }
    }
    bool RunUntilStage(int stage, double seconds = 10) {
        return RunUntil([&] { return SavedStage() == stage; }, seconds);
    }
    void Run(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    // Every stage change saves the stage; a frame holds at most one change.
    void NoteStage() {
        if (!store.HasKey(SavedKeys::TutorStage)) return;
        if (stages.empty() || stages.back() != SavedStage()) stages.push_back(SavedStage());
    }

    MemoryStore store;
    Engine engine;
    SceneFiles files;
    std::vector<int> stages;
};

// ---- a first play, from the starting cash to the first payment ----------------------------

TEST_F(TutorialScene, FromAFreshStoreEveryStageIsEnteredInOrderAndEveryValueIsPutBack) {
    Load();
    // The tutorial starts 0.3 s after the scene.
    Run(0.2);
    EXPECT_FALSE(store.HasKey(SavedKeys::TutorStage));
    ASSERT_TRUE(RunUntilStage(0, 0.3));
    EXPECT_EQ(store.GetInt(SavedKeys::TutorTransform, -1), 0);
    EXPECT_EQ(Progress().Count("mainTutor tutor Stage 0"), 1);
    ASSERT_EQ(Events().Count("tutor_progress"), 1);
    EXPECT_EQ(Events().Sent().front().fields["params"], (Json{{"mainTutor", "0_"}}));

    // Stage 0: customers come quickly, the storage room is hidden, the arrow hovers over the
    // cash and the path line leads there.
    EXPECT_FLOAT_EQ(Line().respawnTime, 1.0f);
    EXPECT_EQ(Line().maxQueryLenght, 4);
    EXPECT_FALSE(Find("srcDough")->activeSelf());
    EXPECT_FALSE(Find("srcTomato")->activeSelf());
    Run(0.2);
    EXPECT_LT(Magnitude(Arrow().transform().position() - (kStarterCash + Vector3(0, 4, 0))), 0.01f)
        << "upHeight 3, raised by 1 in stage 0";
    EXPECT_TRUE(PathLine().set);
    ASSERT_GE(PathLine().corners.size(), 2u);
    EXPECT_LT(FlatDistance(PathLine().corners.back(), Find("player")->transform().position()),
              0.6f);
    EXPECT_LT(FlatDistance(PathLine().corners.front(), kStarterCash), 2.1f);
    EXPECT_GE(ActiveSegments(), 1);

    // The player picks the cash up: stage 1 leads to the prep table.
    StandAt(kStarterCash);
    ASSERT_TRUE(RunUntilStage(1, 6));
    EXPECT_EQ(Tutor().upHeight, 3);
    EXPECT_EQ(Tutor().currentTransform, 1);
    ASSERT_TRUE(RunUntil([&] { return Wallet::Instance && Wallet::Instance->coins == 60; }, 4));
    StandAt(kFarAway);
    Run(0.3);
    EXPECT_EQ(Tutor().curTargetObject.get(), &WayPoint(1));
    EXPECT_NEAR(FlatDistance(Arrow().transform().position(), kFarAway), 2.0f, 0.05f)
        << "follow mode keeps the arrow pointerOffset from the player";

    // Near the prep table: stage 2; walking away goes back to stage 1, coming back into the
    // zone buys it and leads on to the oven.
    StandAt(kNearPrepTable);
    ASSERT_TRUE(RunUntilStage(2, 1));
    StandAt(kFarAway);
    ASSERT_TRUE(RunUntilStage(1, 1));
    EXPECT_EQ(Tutor().currentTransform, 1);
    StandAt(kPrepTableZone);
    ASSERT_TRUE(RunUntil([&] { return Tutor().currentTransform == 2 && SavedStage() == 1; }, 5));
    EXPECT_GE(Table().buildingLevel, 1);
    EXPECT_EQ(store.GetInt(SavedKeys::TutorTransform, -1), 2);
    EXPECT_EQ(Progress().Count("mainTutor tutor Stage 1"), 1) << "stage 1 entered three times";
    EXPECT_EQ(Progress().Count("mainTutor tutor Stage 2"), 1);

    StandAt(kOvenZone);
    ASSERT_TRUE(RunUntilStage(3, 5));
    EXPECT_GE(Oven().buildingLevel, 1);

    // Stage 3: one meal per order; the player carries nothing until reaching a storage shelf,
    // then 4 more per shelf reached, and the usual capacity once both were visited.
    EXPECT_EQ(Line().mealMaxCount, 1);
    EXPECT_EQ(Stack().maxCountObjects, 0);
    EXPECT_TRUE(Find("srcDough")->activeSelf());
    StandAt(kSourceDough);
    ASSERT_TRUE(
        RunUntil([&] { return HoldsIngredient(Stack(), Food::ingredientsName::Dough); }, 4));
    EXPECT_EQ(Stack().maxCountObjects, 4);
    EXPECT_FALSE(Find("srcTomato")->activeSelf()) << "each storage shelf shows in its turn";
    ASSERT_TRUE(RunUntil([&] { return Find("srcTomato")->activeSelf(); }, 1));
    StandAt(kSourceTomato);
    ASSERT_TRUE(
        RunUntil([&] { return HoldsIngredient(Stack(), Food::ingredientsName::Tomato); }, 4));
    ASSERT_TRUE(RunUntil([&] { return Stack().maxCountObjects == kStackCapacity; }, 1));
    EXPECT_TRUE(Find("srcDough")->GetComponent<BoxCollider>()->enabled());

    StandAt(kKitchenDough);
    ASSERT_TRUE(
        RunUntil([&] { return !HoldsIngredient(Stack(), Food::ingredientsName::Dough); }, 6));
    EXPECT_EQ(SavedStage(), 3) << "the tomatoes are still carried";
    // The cheese shelf comes last; the player carries no cheese, so it is passed at once.
    StandAt(kKitchenTomato);
    ASSERT_TRUE(RunUntilStage(4, 6));
    EXPECT_EQ(PathLine().endPoint.get(), Table().blankPositions[0].get());

    // Stage 4, the prep table: a quick first blank, then the usual time again.
    EXPECT_FLOAT_EQ(Table().timeToCook, 1.0f);
    EXPECT_TRUE(Find("arrow")->activeSelf());
    Table().SpawnBlank();  // what the cutting game does at its end
    ASSERT_TRUE(RunUntil([&] { return Table().timeToCook == 4.0f; }, 1));
    StandAt(kPrepTableOut);
    ASSERT_TRUE(RunUntil([&] { return Table().GetBlanksCount() == 0; }, 2));
    ASSERT_TRUE(Holds(Stack(), Food::foodType::Blank));

    // The oven: the blank goes in, the cook bakes it in the quick time.
    ASSERT_TRUE(RunUntil([&] { return Oven().timeToCook == 1.0f; }, 1));
    StandAt(kOvenIn);
    ASSERT_TRUE(RunUntil([&] { return !Oven().blanks.empty(); }, 2));
    StandAt(kFarAway);
    GameObject& cook = engine.scene().Create("Cook");
    GameObject& hands = engine.scene().Create("Hands", &cook.transform());
    hands.AddComponent<BoxCollider>().set_size({0.6f, 0.3f, 0.6f});
    PickUpObjects& cookStack = hands.AddComponent<PickUpObjects>();
    cookStack.isCook = true;
    Oven().BlankOut(cookStack);
    ASSERT_TRUE(RunUntil([&] { return cookStack.count() == 1; }, 1));
    Oven().Process(cookStack);
    const double bakeStart = engine.clock().time;
    ASSERT_TRUE(RunUntil([&] { return Holds(cookStack, Food::foodType::Meal); }, 3));
    EXPECT_NEAR(engine.clock().time - bakeStart, 1.0, 0.1);
    Oven().InReadyMeal(cookStack);
    ASSERT_TRUE(RunUntil([&] { return Oven().timeToCook == 4.0f; }, 1));

    // The player takes the meal, puts it on the counter and collects the first payment.
    StandAt(kOvenOut);
    ASSERT_TRUE(RunUntil([&] { return Holds(Stack(), Food::foodType::Meal); }, 2));
    StandAt(kMealShelfZone);
    ASSERT_TRUE(RunUntil([&] { return !Holds(Stack(), Food::foodType::Meal); }, 2));
    EXPECT_EQ(SavedStage(), 4);
    TillPile().LeaveMoney(3);  // a customer pays
    ASSERT_TRUE(RunUntil([&] { return TillPile().readyToBePicked; }, 2));
    Run(0.1);
    EXPECT_EQ(Tutor().curTargetObject.get(), &TillPile().transform());
    EXPECT_FALSE(PathLine().set);
    EXPECT_EQ(ActiveSegments(), 0);
    StandAt(kTillCash);
    ASSERT_TRUE(RunUntilStage(7, 4));
    ASSERT_TRUE(RunUntil([&] { return Tutor().runningRoutines() == 0; }, 1));

    // Finished: everything changed is back, the arrow and the line are gone.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 1, 2, 1, 2, 3, 4, 5, 6, 7}), stages);
    EXPECT_FLOAT_EQ(Line().respawnTime, 7.0f);
    EXPECT_EQ(Line().maxQueryLenght, 3);
    EXPECT_EQ(Line().mealMaxCount, 2);
    EXPECT_EQ(Stack().maxCountObjects, kStackCapacity);
    EXPECT_FALSE(Find("arrow")->activeSelf());
    EXPECT_EQ(ActiveSegments(), 0);
    EXPECT_EQ(Events().Count("tutor_progress"), 8);
    for (int stage = 0; stage <= 7; ++stage) {
        EXPECT_EQ(Progress().Count("mainTutor tutor Stage " + std::to_string(stage)), 1) << stage;
        EXPECT_TRUE(store.HasKey(SavedKeys::TutorProgressGuard("mainTutor", stage, ""))) << stage;
    }
}

// ---- relaunches ---------------------------------------------------------------------------

TEST_F(TutorialScene, ARelaunchDuringTheBuildingsResumesAtTheBuildingThatWasNext) {
    struct Case {
        const char* what;
        int savedStage, savedTransform;
        bool prepTableBought;
        Vector3 playerAt;
        int stage, transform;  // where the tutorial is after a second
        bool hovering;         // over the way point (stage 2) rather than beside the player
    };
    const Case cases[] = {
        {"walking to the prep table", 1, 1, false, kFarAway, 1, 1, false},
        {"walking to the oven", 1, 2, true, kFarAway, 1, 2, false},
        {"at the oven, not bought", 2, 2, true, kNearOven, 2, 2, true},
        {"at the oven, walked off", 2, 2, true, kFarAway, 1, 2, false},
        {"at the prep table, bought already", 2, 1, true, kFarAway, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        Services::Reset();
        store.SetInt(SavedKeys::TutorStage, c.savedStage);
        store.SetInt(SavedKeys::TutorTransform, c.savedTransform);
        store.SetInt(SavedKeys::FirstMoneyPick, 1);
        if (c.prepTableBought) store.SetInt(SavedKeys::Building(2), 1);
        Load([&] { StandAt(c.playerAt); });
        Run(1.0);
        EXPECT_EQ(Tutor().currentStage, c.stage);
        EXPECT_EQ(Tutor().currentTransform, c.transform);
        EXPECT_EQ(Tutor().curTargetObject.get(), &WayPoint(c.transform));
        const Vector3 arrow = Arrow().transform().position();
        if (c.hovering)
            EXPECT_LT(Magnitude(arrow - (WayPoint(c.transform).position() + Vector3(0, 3, 0))),
                      0.01f);
        else
            EXPECT_NEAR(FlatDistance(arrow, c.playerAt), 2.0f, 0.05f);
        // Stage 0 did not run since the launch: the line keeps its scene values.
        EXPECT_FLOAT_EQ(Line().respawnTime, 7.0f);
        EXPECT_EQ(Line().maxQueryLenght, 3);
        EXPECT_EQ(Events().Count("tutor_progress"), c.stage == c.savedStage ? 1 : 2);
    }
}

TEST_F(TutorialScene, ALaunchAtStageFiveOrLaterOnlyFinishes) {
    for (int saved : {5, 6, 7, 12}) {
        SCOPED_TRACE(saved);
        store.DeleteAll();
        Services::Reset();
        store.SetInt(SavedKeys::TutorStage, saved);
        Load([&] {
            // A stage 5 that ran would write this into the line; stage 0 would speed it up.
            Tutor().initialMaxMealCount = 9;
        });
        Run(1.0);
        EXPECT_FLOAT_EQ(Line().respawnTime, 7.0f);
        EXPECT_EQ(Line().maxQueryLenght, 3);
        EXPECT_EQ(Line().mealMaxCount, 2);
        EXPECT_EQ(Stack().maxCountObjects, kStackCapacity);
        EXPECT_FALSE(Find("arrow")->activeSelf());
        EXPECT_EQ(ActiveSegments(), 0);
        EXPECT_EQ(Tutor().runningRoutines(), 0);
        EXPECT_EQ(Tutor().currentStage, saved);
        EXPECT_EQ(SavedStage(), saved);
        EXPECT_FALSE(store.HasKey(SavedKeys::TutorTransform));
        EXPECT_EQ(Events().Count("tutor_progress"), 0);
    }
}

// A blank taken the frame it appears, a meal baked in the player's hands, a payment collected
// the physics step it lands: the tutorial sees each and goes on.
TEST_F(TutorialScene, ResumedAtStageFourItMissesNothingTakenTheMomentItAppears) {
    store.SetInt(SavedKeys::TutorStage, 4);
    store.SetInt(SavedKeys::TutorTransform, 3);
    store.SetInt(SavedKeys::FirstMoneyPick, 1);
    store.SetInt(SavedKeys::Building(2), 1);
    store.SetInt(SavedKeys::Building(3), 1);
    Load([&] {
        StandAt(kFarAway);
        // The scene's meals per order differ from what the tutorial keeps for stage 5.
        Line().mealMaxCount = 3;
    });
    ASSERT_TRUE(RunUntil([&] { return Table().timeToCook == 1.0f; }, 1));
    // The player waits in the output zone: the blank is taken in the frame it appears.
    StandAt(kPrepTableOut);
    Table().SpawnBlank();
    ASSERT_TRUE(RunUntil([&] { return Holds(Stack(), Food::foodType::Blank); }, 2));
    ASSERT_TRUE(RunUntil([&] { return Oven().timeToCook == 1.0f; }, 1));
    EXPECT_FLOAT_EQ(Table().timeToCook, 4.0f);

    // Baked where the player stands (a bake zone calls the oven's Process with the player's
    // stack): the oven's piles never see it.
    StandAt(kFarAway);
    Oven().Process(Stack());
    ASSERT_TRUE(RunUntil([&] { return Holds(Stack(), Food::foodType::Meal); }, 2));
    ASSERT_TRUE(RunUntil([&] { return Oven().timeToCook == 4.0f; }, 1));
    Run(0.2);
    EXPECT_EQ(Tutor().curTargetObject.get(), &Find("mealShelf")->transform());
    EXPECT_EQ(PathLine().endPoint.get(), &Find("mealShelf")->transform());

    StandAt(kMealShelfZone);
    ASSERT_TRUE(RunUntil([&] { return !Holds(Stack(), Food::foodType::Meal); }, 2));
    // The player waits on the pile as the customer pays.
    StandAt(kTillCash);
    TillPile().LeaveMoney(2);
    ASSERT_TRUE(RunUntilStage(7, 4));
    // Stage 3 did not run since the launch: stage 5 puts back the scene's value it was given.
    EXPECT_EQ(Line().mealMaxCount, Tutor().initialMaxMealCount);
    EXPECT_EQ(Line().mealMaxCount, 2);
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7}), stages);
}

// ---- a tutorial with nothing to show ------------------------------------------------------

TEST(TutorialWithoutScene, ATutorialWithNoReferencesPassesEveryStageToTheEnd) {
    MemoryStore store;
    Prefs::Use(&store);
    Services::Reset();
    {
        Engine engine;
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Tutorial& tutor = engine.scene().Create("Tutorial").AddComponent<Tutorial>();
        engine.RunSeconds(2.0);
        EXPECT_EQ(store.GetInt(SavedKeys::TutorStage, -1), 7);
        EXPECT_EQ(tutor.runningRoutines(), 0);
        auto& events = dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
        // No way point to walk to, no building to buy: stage 2 is never entered.
        EXPECT_EQ(events.Count("tutor_progress"), 7);
        EXPECT_FALSE(store.HasKey(SavedKeys::TutorProgressGuard("mainTutor", 2, "")));
    }
    Prefs::Use(nullptr);
}

}  // namespace
