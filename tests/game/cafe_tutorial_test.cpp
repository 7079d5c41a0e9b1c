// The tutorial, the way pointer and the quest window in the cafe scene itself: a first play
// from a fresh store finds everything the tutorial names and walks from the starting cash to
// the storage room and on to the kitchen shelves, a relaunch resumes at the next building, and
// in a cafe whose chain is bought the quest window opens from its button, counts a customer
// served at the till and pays its reward.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/customers/client_line.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/wallet.hpp"
#include "game/progression/quest.hpp"
#include "game/progression/quest_button_panel.hpp"
#include "game/progression/quest_system.hpp"
#include "game/progression/tutor_point_on.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Where the player stands in the cafe (docs/cafe-scene.md).
const Vector3 kStarterCash{-4, 0, 3.2f};
const Vector3 kStorageBuyZone{-8, 0, 5.6f};
const Vector3 kTillZone{5, 0, 2.6f};
const Vector3 kPrepTableOut{8, 0, 7.5f};
const Vector3 kBakeZone{0, 0, 3.9f};

class CafeTutorial : public ::testing::Test {
  protected:
    CafeTutorial() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Prefs::Use(&store);
        Services::Reset();
        TutorPointOn::isInProgress = false;
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~CafeTutorial() override {
        TutorPointOn::isInProgress = false;
        Prefs::Use(nullptr);
    }

    // A start of the game with the store as it stands.
    void Launch() {
        Log::ClearRecent();
        files.LoadFile(engine.NewScene("cafe"), files.contentDir() / "scenes" / "cafe.json");
        engine.Frame();
    }

    GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    Tutorial& Tutor() { return *Find("tutorial")->GetComponent<Tutorial>(); }
    LineController& PathLine() { return *Find("pathLine")->GetComponent<LineController>(); }
    QuestSystem& Quests() { return *Find("questUi/window")->GetComponent<QuestSystem>(); }
    void StandAt(Vector3 at) { Find("player")->transform().set_position(at); }
    int SavedStage() { return store.GetInt(SavedKeys::TutorStage, -1); }
    int ActiveSegments() {
        int n = 0;
        for (Transform* s : PathLine().transform().children())
            if (s->gameObject().activeSelf()) ++n;
        return n;
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine.clock().time + seconds;
        while (!done()) {
            if (engine.clock().time >= end) return false;
            engine.Frame();
        }
        return true;
    }
    bool RunUntilStage(int stage, double seconds) {
        return RunUntil([&] { return SavedStage() == stage; }, seconds);
    }
    // Console lines of the tutorial (each names something it could not find or use).
    static std::string TutorialLines() {
        std::string out;
        for (const std::string& line : Log::Recent())
            if (line.rfind("Tutorial", 0) == 0 || line.rfind("TutorPointOn", 0) == 0)
                out += line + "\n";
        return out;
    }

    MemoryStore store;
    Engine engine;
    SceneFiles files;
};

TEST_F(CafeTutorial, AFreshStoreStartsAtTheStartingCashWithEveryReferenceFound) {
    Launch();
    ASSERT_TRUE(RunUntilStage(0, 1.0));
    Tutorial& tutor = Tutor();
    EXPECT_TRUE(tutor.clientLine && tutor.pointer && tutor.tutorManager && tutor.player &&
                tutor.lineController && tutor.blankTable && tutor.furnace && tutor.outputBox &&
                tutor.kassa);
    ASSERT_EQ(tutor.tutorTransforms.size(), 5u) << "the cash, then the four buildings";
    for (const TutorTransforms& w : tutor.tutorTransforms) EXPECT_TRUE(w.point) << w.name;
    ASSERT_EQ(tutor.storageRoom.size(), 3u);
    for (const auto& s : tutor.storageRoom) EXPECT_TRUE(s && s->GetComponent<IngredientBox>());
    ASSERT_EQ(tutor.warehouse.size(), 3u);
    for (const auto& s : tutor.warehouse) EXPECT_TRUE(s && s->GetComponent<IngredientBox>());
    EXPECT_EQ(tutor.initialMaxMealCount,
              Find("clientLine")->GetComponent<ClientLine>()->mealMaxCount);
    // The buildings in buying order: each follows the one before it.
    int previous = -1;
    for (std::size_t i = 1; i < tutor.tutorTransforms.size(); ++i) {
        const Building* b =
            tutor.tutorTransforms[i].point->gameObject().GetComponentInParent<Building>(true);
        ASSERT_NE(b, nullptr) << tutor.tutorTransforms[i].name;
        EXPECT_EQ(b->previousBuildingId, previous) << tutor.tutorTransforms[i].name;
        previous = b->buildingId;
    }

    engine.RunSeconds(0.5);
    EXPECT_EQ(TutorialLines(), "") << "nothing the tutorial names is missing";
    // The storage room's shelves wait for stage 3; its walls and floor stand once bought.
    for (const auto& s : tutor.storageRoom) EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(tutor.storageRoom[0]->parent()->childCount(), 3)
        << "the shelves have a parent of their own, which stage 0 empties";
    // The arrow hovers over the starting cash, the path line leads there along the floor.
    EXPECT_TRUE(tutor.pointer->activeInHierarchy());
    const Vector3 cash = Find("starterCash")->transform().position();
    EXPECT_LT(Magnitude(tutor.pointer->transform().position() - (cash + Vector3(0, 5, 0))), 0.01f)
        << "upHeight 4, one higher while the cash lies there";
    EXPECT_TRUE(PathLine().set);
    EXPECT_GT(ActiveSegments(), 0);
}

TEST_F(CafeTutorial, TheCashAndTheStorageRoomLeadOnToTheKitchenShelvesAndARelaunchResumesThere) {
    Launch();
    ASSERT_TRUE(RunUntilStage(0, 1.0));
    StandAt(kStarterCash);
    // The cash lands on the floor over ten seconds before it can be picked up.
    ASSERT_TRUE(RunUntilStage(1, 15)) << "the cash picked up";
    // The storage room's purchase spot is within reach of the cash: on to buying it.
    ASSERT_TRUE(RunUntilStage(2, 1));
    EXPECT_EQ(Tutor().currentTransform, 1);
    StandAt(kStorageBuyZone);
    ASSERT_TRUE(RunUntil([&] { return Tutor().currentTransform == 2; }, 5)) << "the room bought";
    ASSERT_TRUE(RunUntilStage(1, 1));
    engine.RunSeconds(0.2);
    Transform& kitchenSpot = Find("kitchen/moneyTarget")->transform();
    EXPECT_EQ(Tutor().curTargetObject.get(), &kitchenSpot) << "the arrow shows the next building";
    EXPECT_EQ(PathLine().endPoint.get(), &kitchenSpot);
    EXPECT_EQ(store.GetInt(SavedKeys::TutorTransform), 2);

    Launch();
    engine.RunSeconds(0.5);
    EXPECT_EQ(SavedStage(), 1);
    EXPECT_EQ(Tutor().currentTransform, 2);
    Transform& spotAgain = Find("kitchen/moneyTarget")->transform();
    EXPECT_EQ(Tutor().curTargetObject.get(), &spotAgain);
    EXPECT_EQ(PathLine().endPoint.get(), &spotAgain);
    EXPECT_TRUE(Tutor().pointer->activeInHierarchy());
}

TEST_F(CafeTutorial, AtTheOvenTheArrowLeadsToTheBakeZoneWhereTheBlankBakesInHands) {
    // Resumed at stage 4 with the chain bought and a blank ready on the prep table.
    for (const char* id : {"0", "1", "2", "3"}) store.SetInt(id, 1);
    store.SetInt(SavedKeys::TutorStage, 4);
    store.SetInt(SavedKeys::TutorTransform, 5);
    store.SetInt("Pizza_Margaritta_onBlankTableCount", 1);
    Launch();
    engine.RunSeconds(0.5);
    ASSERT_EQ(SavedStage(), 4);
    StandAt(kPrepTableOut);
    Transform& bakeZone = Find("bakeZone")->transform();
    ASSERT_TRUE(RunUntil([&] { return Tutor().curTargetObject.get() == &bakeZone; }, 5))
        << "the blank taken, the arrow goes to the bake zone, not the oven's input shelf";
    EXPECT_EQ(PathLine().endPoint.get(), &bakeZone);
    // The dining tables' way pointer, shown since the oven was bought, leaves the line alone.
    ASSERT_TRUE(Find("diningTablesPointer")->activeInHierarchy());
    engine.RunSeconds(0.2);
    EXPECT_TRUE(PathLine().gameObject().activeInHierarchy());
    EXPECT_GT(ActiveSegments(), 0) << "the path to the bake zone is drawn";
    StandAt(kBakeZone);
    Transform& counter = Find("mealShelf")->transform();
    ASSERT_TRUE(RunUntil([&] { return Tutor().curTargetObject.get() == &counter; }, 5))
        << "baked in hands, on to the counter";
    EXPECT_TRUE(Find("oven")->GetComponent<Furnace>()->blanks.empty());
}

TEST_F(CafeTutorial, TheQuestWindowOpensFromItsButtonCountsACustomerServedAndPaysTheReward) {
    // A cafe with the first hall's chain bought, meals on the counter and the tutorial done.
    for (const char* id : {"0", "1", "2", "3"}) store.SetInt(id, 1);
    store.SetInt("MealShelfPizza_MargarittaIngBoxCount", 6);
    store.SetInt(SavedKeys::TutorStage, 7);
    store.SetInt("ManageClients_current", 4);
    Launch();
    engine.RunSeconds(0.5);
    QuestSystem& window = Quests();
    EXPECT_FALSE(window.gameObject().activeSelf());
    Button* open = Find("questUi/open")->GetComponent<Button>();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->gameObject().activeInHierarchy());
    open->Click();
    EXPECT_TRUE(window.gameObject().activeSelf());
    ASSERT_EQ(window.activeQuests.size(), 5u);
    Quest* serve = nullptr;
    for (auto& q : window.activeQuests) {
        EXPECT_TRUE(q->gameObject().activeInHierarchy()) << q->questStruct.questName;
        if (q->questStruct.questType == Quest::QuestStruct::QuestType::ManageClients)
            serve = q.get();
    }
    ASSERT_NE(serve, nullptr);
    EXPECT_EQ(serve->panel->currentProgress->text, "4/5");
    Find("questUi/close")->GetComponent<Button>()->Click();
    EXPECT_FALSE(window.gameObject().activeSelf());

    // The player minds the till until a customer has paid.
    StandAt(kTillZone);
    ASSERT_TRUE(RunUntil([&] { return store.GetInt("ManageClients_current") >= 5; }, 90))
        << "a customer served";
    EXPECT_TRUE(Find("questUi/badge")->activeSelf() || Find("questUi/sign/text")->activeSelf());

    open->Click();
    EXPECT_EQ(serve->panel->currentProgress->text, "5/5");
    ASSERT_TRUE(serve->panel->getRewardButton->gameObject().activeInHierarchy());
    const int before = Wallet::Instance->coins;
    serve->panel->getRewardButton->Click();
    EXPECT_EQ(Wallet::Instance->coins, before + serve->questStruct.questReward);
    EXPECT_EQ(store.GetInt("ManageClients_completed"), 1);
}

}  // namespace
