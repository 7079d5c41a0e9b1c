// Hiring and upgrades: the hiring panel's rows hire a worker and then buy its levels, some of
// them for a rewarded video; the levels are saved and a saved worker comes back with every
// level's effect applied in order; the panel closes at a hire and opens again once the
// camera is back on the player; quests count hires, upgrades and last levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/economy/wallet.hpp"
#include "game/services/ad_manager.hpp"
#include "game/workers/storekeeper.hpp"
#include "game/workers/worker_button_panel.hpp"
#include "game/workers/worker_manager.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace cafe {

// A worker that only records the profit upgrades it is given, in order.
class ProfitProbe : public Worker {
  public:
    // Grows by one entry for each UpgradeProfit call, so its length tells how many level effects
    // ran and its order tells which level each came from. After a restore at level 3 it holds 1.1,
    // 1.2 and 1.3.
    std::vector<float> profits;
    void UpgradeProfit(float mod) override { profits.push_back(mod); }
};

CAFE_REGISTER(ProfitProbe) { type.Base<Worker>(); }

// Counts the trigger volumes its object walks into.
class TriggerSeen : public engine::Behaviour {
  public:
    // Lets a test tell a body the spot turned down from a body that did not reach the spot at all.
    int entered = 0;
    void OnTriggerEnter(engine::Collider&) override { ++entered; }
};

CAFE_REGISTER(TriggerSeen) { type.Base<Behaviour>(); }

}  // namespace cafe

namespace {

// The values index WorkerManager::workersActivity directly, so they have to follow the order of
// the workers in the scene. A row buys the worker named by its record's workerId, which is this
// same index unless a test changes it.
enum Row { kKeeper = 0, kProbe = 1, kHelperA = 2, kHelperB = 3 };

// Drives the real manager, wallet and panel of a loaded scene, and checks both what they hold in
// memory and what they wrote to the store. The three counters see the manager's notifications from
// outside, as the quests do.
class Hiring : public WorkerScene {
  protected:
    // The reward function and its placement are static and outlive a test, so they are emptied
    // before a scene can see values left by the test before.
    Hiring() {
        Services::AttachTo(engine);
        AdManager::rewardFunction = nullptr;
        AdManager::rewardPlacement.clear();
        hireId = WorkerManager::hireWorkerAction.Subscribe([this] { ++hires; });
        upgradeId = WorkerManager::upgradeWorkerAction.Subscribe([this] { ++upgrades; });
        maxId = WorkerManager::maxUpgradeWorkerAction.Subscribe([this] { ++maxed; });
    }
    // The notifications are static and the lambdas hold this, so a subscription left behind would
    // write into a destroyed fixture at the next test's first hire.
    ~Hiring() override {
        WorkerManager::hireWorkerAction.Unsubscribe(hireId);
        WorkerManager::upgradeWorkerAction.Unsubscribe(upgradeId);
        WorkerManager::maxUpgradeWorkerAction.Unsubscribe(maxId);
        AdManager::rewardFunction = nullptr;
    }

    // The coins are saved before the scene loads, so that the wallet finds them when it starts.
    // beforeStart runs when the scene's objects exist but have not started: it can write saved
    // levels and also change a component, as the workerId test does.
    void Start(int coins, const std::function<void()>& beforeStart = {}) {
        store.SetInt(SavedKeys::Coins, coins);
        Load("hiring", beforeStart);
    }

    WorkerManager& Manager() { return Get<WorkerManager>("workers"); }
    GameObject& Panel() { return *Find("workers"); }
    WorkerActivity& Record(Row r) { return Manager().workersActivity[r]; }
    WorkerButtonPanel& RowOf(Row r) { return *Record(r).workerButtonPanel; }
    GameObject& WorkerOf(Row r) { return *Record(r).workerObject; }
    int Coins() { return Wallet::Instance->coins; }
    // The default of -1 keeps a missing key apart from a saved level 0.
    int SavedLevel(const char* name) { return store.GetInt(SavedKeys::WorkerLevel(name), -1); }
    // The cast is to a reference, so any other ad service throws std::bad_cast here instead of
    // handing a null on to the test.
    LocalAds& Ads() { return dynamic_cast<LocalAds&>(Services::Ads()); }
    ProfitProbe& Probe() { return Get<ProfitProbe>("probe"); }

    // The player walks into the hiring spot (and out again first, if standing in it).
    void WalkIntoSpot() {
        // An enter event needs the edge of the trigger to be crossed, so the player is first put
        // outside: one already standing in the spot would raise nothing. The frames after each
        // move let physics notice it.
        Get<PlayerMovement>("player").transform().set_position({0, 0, 0});
        for (int i = 0; i < 3; ++i) engine.Frame();
        Get<PlayerMovement>("player").transform().set_position(
            Find("spot")->transform().position());
        for (int i = 0; i < 3; ++i) engine.Frame();
    }
    // Switches the panel on without the walk, for tests that are not about the spot. A hire closes
    // the panel, so this is called again before the next row can be pressed.
    void OpenPanel() {
        Panel().SetActive(true);
        engine.Frame();
    }
    // A failed ASSERT leaves this function only, and the calling test runs on. Interactable is not
    // checked here, so a test can press a greyed button and show that nothing is bought.
    void Press(const Ref<Button>& button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->gameObject().activeInHierarchy()) << button->gameObject().name;
        button->Click();
    }
    // Reads the button's own flag and not its parents', so the answer is about the row's choice of
    // button even while the panel is closed. A null button counts as not shown.
    bool Shown(const Ref<Button>& b) { return b && b->gameObject().activeSelf(); }

    int hires = 0, upgrades = 0, maxed = 0;
    Notification::Id hireId = 0, upgradeId = 0, maxId = 0;
};

TEST_F(Hiring, FirstStartSavesNoHiresClosesThePanelAndOpensOnTheFirstRowOnly) {
    Start(0);
    // The key is asked for first, because GetInt alone would read 0 for a missing key too.
    EXPECT_TRUE(store.HasKey(SavedKeys::WorkersHired));
    EXPECT_EQ(store.GetInt(SavedKeys::WorkersHired), 0);
    EXPECT_FALSE(Panel().activeSelf());
    // Closed means inactive, not transparent: the group is already opaque, so switching the object
    // on is enough to show it.
    EXPECT_FLOAT_EQ(Panel().GetComponent<CanvasGroup>()->alpha, 1);
    for (Row r : {kKeeper, kProbe, kHelperA, kHelperB}) EXPECT_FALSE(WorkerOf(r).activeSelf());

    WalkIntoSpot();
    ASSERT_TRUE(Panel().activeSelf()) << "the player walking in opens the panel";
    EXPECT_TRUE(RowOf(kKeeper).gameObject().activeSelf());
    // With no hires saved only the first row is offered. Tests that need a later row at once save
    // WorkersHired as 1 first.
    for (Row r : {kProbe, kHelperA, kHelperB})
        EXPECT_FALSE(RowOf(r).gameObject().activeSelf()) << "row " << r;
    EXPECT_FALSE(Find("workers/row5")->activeSelf()) << "a row no worker uses stays hidden";
    EXPECT_TRUE(Shown(RowOf(kKeeper).buyButton));
    EXPECT_EQ(RowOf(kKeeper).buyCost->text, "50");
    EXPECT_EQ(RowOf(kKeeper).levelShown->text, "0");
}

TEST_F(Hiring, TheSpotOpensThePanelForThePlayerOnly) {
    Start(0);
    // Something else walking in (a body on the player's layer, without its movement).
    GameObject& other = engine.scene().Create("Stranger");
    other.set_layer(3);
    other.AddComponent<CapsuleCollider>();
    // A kinematic body stays where it is put, so gravity cannot carry it out of the spot before
    // the check.
    other.AddComponent<Rigidbody>().isKinematic = true;
    auto& seen = other.AddComponent<TriggerSeen>();
    other.transform().set_position(Find("spot")->transform().position());
    for (int i = 0; i < 3; ++i) engine.Frame();
    // Without this the closed panel below would prove nothing, since a body that missed the spot
    // would leave it closed too.
    ASSERT_GT(seen.entered, 0) << "it did walk into the spot";
    EXPECT_FALSE(Panel().activeSelf());
    WalkIntoSpot();
    EXPECT_TRUE(Panel().activeSelf());
}

// The keeper costs 50, so the cases stand just under, at and well over the price. hired gives the
// expected result of the press and also the state of the button before it.
struct PurchaseCase {
    const char* name;
    int coins;
    bool hired;
};

TEST_F(Hiring, TheBuyButtonHiresOnlyWhatTheWalletCanPay) {
    const PurchaseCase cases[] = {
        {"short by one", 49, false}, {"exact price", 50, true}, {"plenty", 500, true}};
    for (const PurchaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one store, and a keeper hired in one of them would come back at level 1
        // in the next and show no buy button.
        store.DeleteAll();
        hires = 0;
        Start(c.coins);
        OpenPanel();
        const Ref<Button> buy = RowOf(kKeeper).buyButton;
        EXPECT_EQ(buy->interactable, c.hired);
        // Index 1 is the colour of a price that can be paid and index 0 of one that cannot: 49
        // coins give colour 0, 50 give colour 1.
        const Color tint = ToColor(Manager().colors[c.hired ? 1 : 0]);
        EXPECT_EQ(buy->targetGraphic->color, tint);
        Press(buy);
        if (!c.hired) {
            // TryUnlock checks the wallet itself too, not only the button.
            Manager().TryUnlock(kKeeper);
            EXPECT_EQ(Coins(), c.coins);
            EXPECT_EQ(Record(kKeeper).workerLevel, 0);
            // A refused purchase writes nothing at all, not even a level 0.
            EXPECT_FALSE(store.HasKey(SavedKeys::WorkerLevel("Keeper")));
            EXPECT_FALSE(WorkerOf(kKeeper).activeSelf());
            EXPECT_EQ(hires, 0);
            EXPECT_TRUE(Panel().activeSelf());
            continue;
        }
        EXPECT_EQ(Coins(), c.coins - 50);
        EXPECT_EQ(Record(kKeeper).workerLevel, 1);
        EXPECT_EQ(SavedLevel("Keeper"), 1);
        EXPECT_EQ(store.GetInt(SavedKeys::WorkersHired), 1);
        EXPECT_TRUE(WorkerOf(kKeeper).activeSelf());
        EXPECT_FALSE(Panel().activeSelf()) << "a hire closes the panel";
        // The burst is looked for under the worker's last child, where the hire has just put it.
        // Anything appended to the worker after the burst would break this lookup.
        EXPECT_TRUE(WorkerOf(kKeeper)
                        .transform()
                        .child(WorkerOf(kKeeper).transform().childCount() - 1)
                        ->GetComponentInChildren<ParticleEffect>(true)
                        ->isPlaying())
            << "the hire's burst";
        EXPECT_EQ(hires, 1);
    }
}

TEST_F(Hiring, AWalletEmptiedWhileThePanelIsOpenLeavesTheButtonButPaysNothing) {
    Start(60);
    OpenPanel();
    // The row was drawn at 60 coins and the wallet now holds 40, under the price of 50. The press
    // gets through the button, so it is the check at purchase time that refuses it.
    Wallet::Instance->ChangeCoin(-20);
    EXPECT_TRUE(RowOf(kKeeper).buyButton->interactable) << "rows are drawn only when opened";
    Press(RowOf(kKeeper).buyButton);
    EXPECT_EQ(Record(kKeeper).workerLevel, 0);
    EXPECT_EQ(Coins(), 40);
}

TEST_F(Hiring, TheFourthHireWalksInAtTheSecondSpawnPoint) {
    Start(1000);
    const Vector3 a = Find("spawnA")->transform().position();
    const Vector3 b = Find("spawnB")->transform().position();
    // Each hire closes the panel, so it is opened anew for every row.
    for (Row r : {kKeeper, kProbe, kHelperA, kHelperB}) {
        OpenPanel();
        Press(RowOf(r).buyButton);
        ASSERT_EQ(Record(r).workerLevel, 1) << "row " << r;
    }
    engine.Frame();
    EXPECT_EQ(store.GetInt(SavedKeys::WorkersHired), 4);
    // The first three hires share spawnA and the fourth takes spawnB. Only x and z are compared,
    // which leaves the height free.
    for (Row r : {kKeeper, kProbe, kHelperA}) {
        const Vector3 at = WorkerOf(r).transform().position();
        EXPECT_NEAR(at.x, a.x, 1e-3) << "row " << r;
        EXPECT_NEAR(at.z, a.z, 1e-3) << "row " << r;
    }
    const Vector3 at = WorkerOf(kHelperB).transform().position();
    EXPECT_NEAR(at.x, b.x, 1e-3);
    EXPECT_NEAR(at.z, b.z, 1e-3);
    EXPECT_EQ(hires, 4);
    EXPECT_EQ(store.GetInt(SavedKeys::QuestCurrent("HireWorkerCount")), 4);
}

TEST_F(Hiring, AWorkerOfThreeLevelsIsHiredUpgradedTwiceAndThenShowsItsLastLevel) {
    Start(1000);
    Storekeeper& keeper = Get<Storekeeper>("keeper");
    // Speed and places are read before the hire, so the later checks measure what each level adds
    // and do not depend on the scene's own numbers.
    const float speed = keeper.GetComponent<NavAgent>()->speed;
    const int places = keeper.GetComponentInChildren<PickUpObjects>(true)->maxCountObjects;
    WorkerButtonPanel& row = RowOf(kKeeper);

    OpenPanel();
    Press(row.buyButton);
    EXPECT_EQ(Coins(), 950);
    EXPECT_FLOAT_EQ(keeper.GetComponent<NavAgent>()->speed, speed)
        << "a hire does not apply its own level's effect";
    EXPECT_EQ(hires, 1);
    EXPECT_EQ(upgrades, 0);

    OpenPanel();
    EXPECT_FALSE(Shown(row.buyButton));
    ASSERT_TRUE(Shown(row.upgradeButton));
    EXPECT_EQ(row.upgradeCost->text, "80");
    EXPECT_EQ(row.levelShown->text, "1");
    Press(row.upgradeButton);
    // The prices run 50, 80, 120, so the wallet goes from 1000 to 950, 870 and 750.
    EXPECT_EQ(Coins(), 870);
    EXPECT_EQ(SavedLevel("Keeper"), 2);
    EXPECT_EQ(keeper.GetComponentInChildren<PickUpObjects>(true)->maxCountObjects, places + 2)
        << "2.7 more places are 2";
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(maxed, 0);
    EXPECT_TRUE(Panel().activeSelf()) << "an upgrade leaves the panel open";
    EXPECT_EQ(row.upgradeCost->text, "120");

    Press(row.upgradeButton);
    EXPECT_EQ(Coins(), 750);
    EXPECT_EQ(SavedLevel("Keeper"), 3);
    EXPECT_FLOAT_EQ(keeper.GetComponent<NavAgent>()->speed, speed * 1.2f);
    EXPECT_EQ(upgrades, 2);
    // The last step raises both notifications: it is the second upgrade and also the one that
    // reaches the last level.
    EXPECT_EQ(maxed, 1);
    EXPECT_TRUE(Record(kKeeper).IsMaxLevel());
    EXPECT_EQ(Record(kKeeper).GetCost(), 0);
    EXPECT_TRUE(row.maxLevelPanel->activeSelf());
    EXPECT_FALSE(Shown(row.upgradeButton));
    EXPECT_FALSE(Shown(row.buyButton));
    EXPECT_EQ(row.levelShown->text, "3");

    // The last level's price reads 0, which must not buy a fourth level.
    Manager().TryUnlock(kKeeper);
    // UnlockWorker is tried directly as well, so the limit has to hold there and not only in
    // TryUnlock.
    Manager().UnlockWorker(kKeeper);
    EXPECT_EQ(Record(kKeeper).workerLevel, 3);
    EXPECT_EQ(SavedLevel("Keeper"), 3);
    EXPECT_EQ(Coins(), 750);
    EXPECT_EQ(upgrades, 2);

    EXPECT_EQ(store.GetInt(SavedKeys::QuestCurrent("HireWorkerCount")), 1);
    EXPECT_EQ(store.GetInt(SavedKeys::QuestCurrent("LevelUpWorker")), 2);
    EXPECT_EQ(store.GetInt(SavedKeys::QuestCurrent("MaxLevelWorker")), 1);
    auto& events = dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    EXPECT_EQ(events.Count("hired_Keeper"), 1) << "the hire is reported once per name";
}

TEST_F(Hiring, ASavedLevelThreeComesBackWithTheEffectsOfEveryLevelInOrder) {
    // The wallet is empty, which shows that a restore charges nothing for the levels it brings
    // back.
    Start(0, [this] {
        store.SetInt(SavedKeys::WorkerLevel("Keeper"), 3);
        store.SetInt(SavedKeys::WorkerLevel("Probe"), 3);
        store.SetInt(SavedKeys::WorkersHired, 2);
    });
    Storekeeper& keeper = Get<Storekeeper>("keeper");
    EXPECT_TRUE(keeper.gameObject().activeSelf());
    // Level 1 gives 1.5 and level 3 gives 1.2, so 3 becomes 5.4. A restore applies the first
    // level's effect too, while a hire in play leaves the speed as it was.
    EXPECT_FLOAT_EQ(keeper.GetComponent<NavAgent>()->speed, 3 * 1.5f * 1.2f);
    EXPECT_EQ(keeper.GetComponentInChildren<PickUpObjects>(true)->maxCountObjects, 8 + 2);
    EXPECT_EQ(Probe().profits, (std::vector<float>{1.1f, 1.2f, 1.3f}));
    EXPECT_EQ(Record(kProbe).workerLevel, 3);
    EXPECT_TRUE(RowOf(kProbe).maxLevelPanel->activeSelf());
    const Vector3 at = keeper.transform().position();
    EXPECT_NEAR(at.x, 0, 1e-3) << "a restored worker stays where the scene put it";
    EXPECT_NEAR(at.z, -6, 1e-3);
    // The counters only grow, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(hires + upgrades + maxed, 0) << "a restore raises nothing";
    EXPECT_EQ(store.GetInt(SavedKeys::WorkersHired), 2);
    EXPECT_FALSE(WorkerOf(kHelperA).activeSelf());

    // Loading again adds nothing.
    Manager().LoadWorkers();
    // A second pass over the same levels would leave six entries here, and would multiply the
    // keeper's speed once more.
    EXPECT_EQ(Probe().profits.size(), 3u);
}

// saved is the raw number in the store and level is what the manager makes of it: 7 is held to 3,
// and -2 to 0, which counts as not hired.
struct DamagedLevelCase {
    const char* name;
    int saved;
    bool active;
    int level;
};

TEST_F(Hiring, ASavedLevelThatIsNoLevelOrPastTheLastIsHeldWithinTheLevels) {
    const DamagedLevelCase cases[] = {
        {"past the last", 7, true, 3}, {"zero", 0, false, 0}, {"negative", -2, false, 0}};
    for (const DamagedLevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        Start(0, [&] { store.SetInt(SavedKeys::WorkerLevel("Probe"), c.saved); });
        EXPECT_EQ(WorkerOf(kProbe).activeSelf(), c.active);
        EXPECT_EQ(Record(kProbe).workerLevel, c.level);
        // Effects are applied for the held level and not for the saved one, so a saved 7 gives
        // three entries and a saved -2 none.
        EXPECT_EQ(Probe().profits.size(), static_cast<std::size_t>(c.level));
        EXPECT_EQ(store.GetInt(SavedKeys::WorkerLevel("Probe")), c.saved) << "the save is kept";
    }
}

// outcome matters only when a video is available; without one the press starts nothing that could
// end.
struct AdvertCase {
    const char* name;
    bool available;
    AdOutcome outcome;
    bool granted;
};

TEST_F(Hiring, AnAdvertStepShowsOnlyItsButtonAndIsGrantedOnlyByARewardedVideo) {
    const AdvertCase cases[] = {
        {"rewarded", true, AdOutcome::Reward, true},
        {"closed early", true, AdOutcome::Close, false},
        {"failed", true, AdOutcome::Fail, false},
        {"no video", false, AdOutcome::Reward, false},
    };
    for (const AdvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        // Fresh services keep one case's availability or unfinished video out of the next. They
        // are attached again before the scene loads.
        Services::Reset();
        Services::AttachTo(engine);
        Start(5, [this] {
            store.SetInt(SavedKeys::WorkerLevel("Probe"), 1);
            store.SetInt(SavedKeys::WorkersHired, 1);
        });
        // Availability is set before the panel opens, with a frame between them for the change to
        // be noticed.
        Ads().SetAvailable(c.available);
        engine.Frame();
        OpenPanel();
        WorkerButtonPanel& row = RowOf(kProbe);
        ASSERT_TRUE(Shown(row.adButton));
        EXPECT_FALSE(Shown(row.buyButton));
        EXPECT_FALSE(Shown(row.upgradeButton));
        EXPECT_EQ(row.levelShown->text, "1");
        // The placement is already set once the row is open, before anyone presses the button.
        EXPECT_EQ(AdManager::rewardPlacement, "worker_upgrade");

        Press(row.adButton);
        if (c.available) {
            ASSERT_TRUE(Ads().playing());
            EXPECT_EQ(Ads().playingPlacement(), "worker_upgrade");
            // Frames go on while game time stands still, and the video ends only at Finish, so the
            // scale has to stay 0 through all ten.
            for (int i = 0; i < 10; ++i) engine.Frame();
            EXPECT_EQ(Time::timeScale(), 0) << "the game is frozen while the video plays";
            Ads().Finish(c.outcome);
            engine.Frame();
        }
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(Record(kProbe).workerLevel, c.granted ? 2 : 1);
        // A granted step adds 30 to the 5 coins, and a video that is closed early, fails or is not
        // there leaves them at 5.
        EXPECT_EQ(Coins(), c.granted ? 35 : 5) << "the wallet gains the price's absolute value";
        // One entry comes from restoring level 1, and the second only from a granted level 2.
        EXPECT_EQ(Probe().profits.size(), c.granted ? 2u : 1u);
        EXPECT_EQ(upgrades, c.granted ? 1 : 0);
        if (c.granted) {
            EXPECT_EQ(SavedLevel("Probe"), 2);
            EXPECT_TRUE(Shown(row.upgradeButton)) << "the next step is paid in money";
            EXPECT_FALSE(Shown(row.adButton));
        }
        // Start does not touch the counters, so the rewarded case's upgrade would otherwise be
        // counted in the cases after it.
        upgrades = 0;
    }
}

TEST_F(Hiring, ARowWhoseWorkerIdIsAnotherIndexBuysThatOtherWorker) {
    Start(100, [this] {
        // One saved hire makes every row show, which the press on the third row needs.
        store.SetInt(SavedKeys::WorkersHired, 1);
        Manager().workersActivity[kHelperA].workerId = kHelperB;
    });
    OpenPanel();
    Press(RowOf(kHelperA).buyButton);
    EXPECT_EQ(Record(kHelperA).workerLevel, 0);
    EXPECT_EQ(Record(kHelperB).workerLevel, 1);
    EXPECT_FALSE(WorkerOf(kHelperA).activeSelf());
    EXPECT_TRUE(WorkerOf(kHelperB).activeSelf());
    EXPECT_EQ(SavedLevel("HelperB"), 1);

    // A number that names no worker buys nothing.
    Manager().workersActivity[kHelperA].workerId = 9;
    OpenPanel();
    Press(RowOf(kHelperA).buyButton);
    // The helper cost 5 of the 100 coins in the first press, so 95 means that the second took
    // nothing.
    EXPECT_EQ(Coins(), 95);
}

TEST_F(Hiring, ThePanelOpensAgainOnlyOnceTheCameraIsBackOnAPlayerWhoCanWalk) {
    Start(1000);
    CamController& cam = Get<CamController>("camera");
    PlayerMovement& player = Get<PlayerMovement>("player");
    Transform* elsewhere = &Find("spawnB")->transform();
    cam.SetTarget(elsewhere);  // as a pointer routine would, showing the new worker
    OpenPanel();
    Press(RowOf(kKeeper).buyButton);
    ASSERT_FALSE(Panel().activeSelf());
    // Three seconds is about twice the usual wait before reopening, so it is the camera that keeps
    // the panel closed here.
    engine.RunSeconds(3);
    EXPECT_FALSE(Panel().activeSelf()) << "the camera still shows something else";

    // Now the camera condition is met and only the player's is missing, which shows that both are
    // needed.
    player.set_enabled(false);
    cam.SetTarget(&player.transform());
    engine.RunSeconds(1);
    EXPECT_FALSE(Panel().activeSelf()) << "the player cannot walk yet";

    player.set_enabled(true);
    engine.RunSeconds(0.3);
    EXPECT_FALSE(Panel().activeSelf()) << "it settles for 0.4 s first";
    // 0.3 s have passed since the player could walk again, and up to 0.3 s more takes it past the
    // 0.4 s of settling.
    EXPECT_TRUE(RunUntil([&] { return Panel().activeSelf(); }, 0.3));
    EXPECT_TRUE(RowOf(kProbe).gameObject().activeSelf()) << "after a hire every row shows";
}

TEST_F(Hiring, ThePanelOpensAgainAboutASecondAndAHalfAfterAHireWhenTheCameraNeverLeft) {
    Start(1000);
    OpenPanel();
    const double at = Time::time();
    Press(RowOf(kKeeper).buyButton);
    ASSERT_TRUE(RunUntil([&] { return Panel().activeSelf(); }, 3));
    // The tolerance leaves room for waits that end on whole frames.
    EXPECT_NEAR(Time::time() - at, 1.4, 0.05);
}

TEST_F(Hiring, TheRowsAreTintedWithTheColoursIn8Bits) {
    // The saved hire shows the probe's row as well, and 60 coins leave exactly 10 after the
    // keeper's 50.
    Start(60, [this] { store.SetInt(SavedKeys::WorkersHired, 1); });
    ASSERT_EQ(Manager().colors.size(), 2u);
    EXPECT_EQ(Manager().colors[0], (Color32{156, 187, 205, 255}));
    EXPECT_EQ(Manager().colors[1], (Color32{255, 177, 37, 255}));
    OpenPanel();
    EXPECT_EQ(RowOf(kKeeper).buyButton->targetGraphic->color, ToColor(Color32{255, 177, 37, 255}));
    EXPECT_TRUE(RowOf(kKeeper).buyButton->interactable);
    Press(RowOf(kKeeper).buyButton);
    OpenPanel();
    // 10 coins are left: the probe's 10 is affordable, the keeper's next 80 is not.
    EXPECT_EQ(RowOf(kProbe).buyButton->targetGraphic->color, ToColor(Manager().colors[1]));
    EXPECT_EQ(RowOf(kKeeper).upgradeButton->targetGraphic->color, ToColor(Manager().colors[0]));
    EXPECT_FALSE(RowOf(kKeeper).upgradeButton->interactable);
}

}  // namespace
