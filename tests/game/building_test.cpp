// Buildings: the purchase draining the wallet in ticks, a partial payment kept across restarts,
// the unlock chain re-run at every start-up, the pop-up of a bought building, negative ids, and
// the one-time analytics reports of a building's levels.
#include "game/stations/building.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/wallet.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/unlock_building_manager.hpp"

using namespace engine;
using namespace cafe;

namespace {

// The tests place their buildings within 6 units of the origin and the purchase zones are 2 units
// wide, so a player here touches none of them.
const Vector3 kAway{30, 0, 30};

// What a building is made of in these scenes; the cafe's own come from the Building template.
struct BuildingPlan {
    // Tests fill plans in by position, so the order of these fields matters: {"Shelf", 7, 3, 50,
    // false, {6, 0, 0}} is id 7, following building 3, priced 50, hidden, at x = 6.
    std::string name;
    int id = 0;
    // The id of the building whose purchase makes this one available; plans that follow no other
    // keep -1.
    int previous = -1;
    int price = 100;
    bool available = true;  // false: inactive and listed in the manager's CafeProps
    Vector3 at{0, 0, 0};
    float popUpSpeedMod = 1;
};

class Buildings : public ::testing::Test {
  protected:
    // Resetting the services starts the event counts at zero for each test. They are not reset by
    // Restart, so counts run on across the start-ups within one test.
    Buildings() {
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    // Prefs holds a plain pointer to the store member, so it is detached before the members are
    // destroyed.
    ~Buildings() override { Prefs::Use(nullptr); }

    Scene& scene() { return engine.scene(); }

    // Builds the cafe in one batch, as a scene file loads, and runs its first frame. Called
    // again after NewScene it is the next start-up with the same store.
    void BuildCafe(const std::vector<BuildingPlan>& plans, Vector3 playerAt = kAway) {
        // These refer to the scene before, which Restart has already replaced.
        buildings.clear();
        Scene& s = scene();
        s.BeginBatch();
        s.Create("Effects").AddComponent<Tweens>();
        s.Create("Wallet").AddComponent<Wallet>();
        auto& manager = s.Create("Manager").AddComponent<UnlockBuildingManager>();
        GameObject& p = s.Create("Player");
        // The layer is what marks the player for a building: the same body on layer 14 starts no
        // purchase.
        p.set_layer(3);
        p.transform().set_position(playerAt);
        // The trigger zones report a collider that belongs to a body. Being kinematic, this one
        // stays where the tests put it.
        p.AddComponent<Rigidbody>().isKinematic = true;
        auto& capsule = p.AddComponent<CapsuleCollider>();
        capsule.set_radius(0.3f);
        capsule.set_height(1.8f);
        capsule.set_center({0, 0.9f, 0});
        player = &p;
        for (const BuildingPlan& plan : plans) {
            Building& b = MakeBuilding(plan);
            buildings.emplace_back(&b);
            // Unavailable buildings are made in full, then switched off and listed, all before the
            // batch closes, so the manager has its complete list when the chain first runs.
            if (!plan.available) {
                b.gameObject().SetActive(false);
                manager.CafeProps.emplace_back(&b.gameObject());
            }
        }
        // Ids, prices and links are assigned after AddComponent, so the batch may close only when
        // every building is complete.
        s.EndBatch();
        engine.Frame();
    }

    // The parts start as they are before a purchase: the main object, its obstacle and the worker
    // panel are off. The building itself has to switch on what its state calls for.
    Building& MakeBuilding(const BuildingPlan& plan) {
        Scene& s = scene();
        GameObject& root = s.Create(plan.name);
        root.transform().set_position(plan.at);
        root.AddComponent<Rigidbody>().isKinematic = true;
        auto& b = root.AddComponent<Building>();
        b.buildingId = plan.id;
        b.previousBuildingId = plan.previous;
        b.buildingCost = plan.price;
        b.popUpSpeedMod = plan.popUpSpeedMod;

        GameObject& demo = s.Create("Demo", &root.transform());
        auto& zone = demo.AddComponent<BoxCollider>();
        zone.set_isTrigger(true);
        zone.set_size({2, 1, 2});
        zone.set_center({0, 0.5f, 0});
        // The zone starts disabled so that a test finding it enabled knows the building did it.
        zone.set_enabled(false);
        // The target is created before the price text and so is the first child of Demo, the place
        // the Building template gives it too.
        s.Create("MoneyTarget", &demo.transform());
        b.cost = &s.Create("Price", &demo.transform()).AddComponent<Text>();
        b.demoObject = &demo;

        GameObject& main = s.Create("Main", &root.transform());
        // An uneven scale makes the pop-up's height tell: it must pass 2 * 1.2 = 2.4 and come back
        // to 2, not to 1.
        main.transform().set_localScale({1, 2, 1});
        main.SetActive(false);
        GameObject& walls = s.Create("Walls", &main.transform());
        auto& obstacle = walls.AddComponent<NavObstacle>();
        // The obstacle stays off until the pop-up has finished, which lets tests use it as the
        // sign that the pop-up is over.
        obstacle.set_enabled(false);
        b.mainObject = &main;

        GameObject& panel = s.Create("WorkerPanel", &root.transform());
        panel.SetActive(false);
        b.workerPan.emplace_back(&panel);
        return b;
    }

    // The next start-up: the scene goes, the store stays.
    void Restart(const std::vector<BuildingPlan>& plans, Vector3 playerAt = kAway) {
        engine.NewScene();
        BuildCafe(plans, playerAt);
    }

    // This only moves the player; the zone notices in a later frame, so nothing is paid until the
    // engine runs.
    void StepInto(const Building& b) { player->transform().set_position(b.transform().position()); }
    void StepAway() { player->transform().set_position(kAway); }

    // A purchase counts as done when the level, the shown main object and the hidden sale spot all
    // agree, so a half-made switch is not taken for one.
    static bool Bought(const Building& b) {
        return b.GetBuildingLevel() >= 1 && b.mainObject && b.mainObject->activeSelf() &&
               b.demoObject && !b.demoObject->activeSelf();
    }

    // The cast to a reference throws if another analytics service is in place, so a test cannot go
    // on to count events from the wrong one.
    LocalEventAnalytics& events() {
        return dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    }

    MemoryStore store;
    Engine engine;
    Ref<GameObject> player;
    std::vector<Ref<Building>> buildings;
};

// ---- the purchase -------------------------------------------------------------------------

TEST(BuildingTick, IsAnEightiethOfThePriceTruncatedAndNeverZero) {
    struct Case {
        int price, tick;
    };
    // The amounts are what is added to the wallet, hence negative: 1999 / 80 is 24 after
    // truncation and gives -24. From -79 to 79 the division gives 0, which becomes -1 so that a
    // purchase always moves on. A price of -80 comes out as +1.
    const Case cases[] = {{1000, -12}, {160, -2}, {80, -1}, {79, -1},  {50, -1},   {1, -1},
                          {0, -1},     {-79, -1}, {-80, 1}, {159, -1}, {1999, -24}};
    for (const Case& c : cases)
        EXPECT_EQ(Building::TickAmount(c.price), c.tick) << "price " << c.price;
}

TEST_F(Buildings, PaidPriceDrainsInTicksAtLeastOneFrameApartAndTheLastMayOvershoot) {
    struct Case {
        int price, tick, ticks;
    };
    // The tick is fixed from the price at the start and not worked out again as it drains. For
    // 1000 it is 12: 83 ticks pay 996, and the 84th takes 12 for the last 4, leaving a cost of -8
    // and a wallet of 3992.
    const Case cases[] = {{79, 1, 79}, {80, 1, 80}, {160, 2, 80}, {1000, 12, 84}};
    for (const Case& c : cases) {
        SCOPED_TRACE("price " + std::to_string(c.price));
        // Every case uses id 3, so without this the second one would start with the oven already
        // bought.
        store.DeleteAll();
        const int start = 5000;
        Prefs::SetInt(SavedKeys::Coins, start);
        Restart({{"Oven", 3, -1, c.price}});
        Building& oven = *buildings[0];
        ASSERT_FALSE(Bought(oven));

        StepInto(oven);
        int ticks = 0;
        // The wallet is read after the player moves but before a frame runs, so the first tick is
        // counted too.
        int last = Wallet::Instance->coins;
        for (int frame = 0; frame < 600 && !Bought(oven); ++frame) {
            engine.Frame();
            const int now = Wallet::Instance->coins;
            if (now != last) {
                // A second drain, or two ticks in one frame, would show here as a multiple of the
                // tick.
                EXPECT_EQ(last - now, c.tick) << "one tick per frame at most, of a fixed amount";
                ++ticks;
            }
            last = now;
        }
        EXPECT_TRUE(Bought(oven));
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(oven.buildingCost, c.price - c.ticks * c.tick);
        EXPECT_EQ(Wallet::Instance->coins, start - c.ticks * c.tick);
        EXPECT_EQ(Prefs::GetInt(SavedKeys::Coins), start - c.ticks * c.tick);
        EXPECT_EQ(Prefs::GetInt(SavedKeys::Building(3)), 1);
        // The player has not moved out of the zone; it is the purchase that ends the range state.
        EXPECT_FALSE(oven.isInRange);
    }
}

TEST_F(Buildings, TicksWaitScaledTimeSoAFrozenClockPaysNothing) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    BuildCafe({{"Oven", 3, -1, 160}});
    StepInto(*buildings[0]);
    engine.RunFrames(3);
    const int paid = 1000 - Wallet::Instance->coins;
    EXPECT_GT(paid, 0);
    // The clock stops while the drain waits between two ticks, so 60 more frames must pass without
    // a payment.
    Time::set_timeScale(0);
    engine.RunFrames(60);
    EXPECT_EQ(1000 - Wallet::Instance->coins, paid);
    // Payment goes on without the player entering again, which shows that the drain was waiting
    // and had not ended.
    Time::set_timeScale(1);
    engine.RunFrames(10);
    EXPECT_GT(1000 - Wallet::Instance->coins, paid);
}

TEST_F(Buildings, LeavingHalfwayKeepsThePartialPaymentAcrossARestart) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    const std::vector<BuildingPlan> cafe = {{"Oven", 4, -1, 160}};
    BuildCafe(cafe);
    StepInto(*buildings[0]);
    // A second holds about 60 frames and at most every other one can pay 2, so roughly 60 of the
    // 160 is paid and the purchase is surely unfinished.
    engine.RunSeconds(1.0);
    StepAway();
    engine.RunFrames(5);

    const int left = buildings[0]->buildingCost;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 160);
    EXPECT_EQ(left % 2, 0) << "drained 2 a tick";
    EXPECT_EQ(Prefs::GetInt(SavedKeys::BuildingCost(4)), left);
    // What left the wallet must equal what came off the price; with 100 still owed, for example,
    // 940 coins remain.
    EXPECT_EQ(Prefs::GetInt(SavedKeys::Coins), 1000 - (160 - left));
    EXPECT_FALSE(Bought(*buildings[0]));

    Restart(cafe);
    Building& oven = *buildings[0];
    EXPECT_EQ(oven.buildingCost, left);
    // The label shows the remainder, not the price the plan was built with again.
    EXPECT_EQ(oven.cost->text, std::to_string(left));
    EXPECT_EQ(Wallet::Instance->coins, 1000 - (160 - left));
    EXPECT_TRUE(oven.demoObject->activeSelf());
    EXPECT_TRUE(oven.buildCollider && oven.buildCollider->enabled());

    // The resumed purchase drains in the smaller ticks of what is left.
    StepInto(oven);
    engine.Frame();
    // The remainder is below 160, so the tick worked out for it is 1 where the first session paid
    // 2.
    EXPECT_EQ(1000 - (160 - left) - Wallet::Instance->coins, -Building::TickAmount(left));
    engine.RunSeconds(4.0);
    EXPECT_TRUE(Bought(oven));
    // Coins held plus price paid must make 1000 over both sessions, and this holds even for a cost
    // that ends below zero.
    EXPECT_EQ(Wallet::Instance->coins + (160 - oven.buildingCost), 1000);
}

TEST_F(Buildings, AGameClosedMidPurchaseLosesNoMoney) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    const std::vector<BuildingPlan> cafe = {{"Oven", 4, -1, 800}};
    BuildCafe(cafe);
    StepInto(*buildings[0]);
    // A price of 800 drains 10 a tick, so the purchase cannot finish in this time.
    engine.RunSeconds(0.5);
    ASSERT_GT(1000 - Wallet::Instance->coins, 0);

    Restart(cafe);  // still standing in the zone when the game went away
    // The player never left the zone, so the saving done on leaving cannot be relied on: wallet
    // and remainder must both have been stored as they changed. After ten ticks, say, 900 coins
    // and 700 owed still add up.
    EXPECT_EQ(Wallet::Instance->coins + (800 - buildings[0]->buildingCost), 1000);
}

TEST_F(Buildings, AWalletShortOfOneTickStopsAndSavesWhatIsStillOwed) {
    // The tick for 160 is 2, so the wallet goes 5, 3, 1 and the price 160, 158, 156. The last coin
    // is not taken as a part payment.
    Prefs::SetInt(SavedKeys::Coins, 5);
    BuildCafe({{"Oven", 4, -1, 160}});
    StepInto(*buildings[0]);
    engine.RunSeconds(1.0);
    EXPECT_EQ(Wallet::Instance->coins, 1) << "two ticks of 2, then 1 is less than a tick";
    EXPECT_EQ(buildings[0]->buildingCost, 156);
    // The remainder is saved although the player has not stepped out.
    EXPECT_EQ(Prefs::GetInt(SavedKeys::BuildingCost(4)), 156);
    EXPECT_FALSE(Bought(*buildings[0]));
    EXPECT_TRUE(buildings[0]->isInRange) << "the player still stands there";
}

TEST_F(Buildings, SteppingBackInBetweenTwoTicksKeepsOneDrain) {
    Prefs::SetInt(SavedKeys::Coins, 5000);
    BuildCafe({{"Oven", 3, -1, 160}});
    Building& oven = *buildings[0];
    StepInto(oven);
    engine.RunFrames(5);
    ASSERT_LT(Wallet::Instance->coins, 5000);
    // Out and back in before the next tick: the zone reports a new entry.
    oven.OnTriggerExit(*player->GetComponent<CapsuleCollider>());
    // Both calls are made with no frame between them, so the drain from the first entry is still
    // waiting for its next tick when the second entry arrives.
    oven.OnTriggerEnter(*player->GetComponent<CapsuleCollider>());
    // One drain ticks every 0.02 s, so never in two frames of 1/60 s running; a second drain
    // beside it would fill the frames between.
    int last = Wallet::Instance->coins;
    bool paidLastFrame = false;
    for (int frame = 0; frame < 600 && !Bought(oven); ++frame) {
        engine.Frame();
        const bool paid = Wallet::Instance->coins != last;
        EXPECT_FALSE(paid && paidLastFrame) << "frame " << frame;
        paidLastFrame = paid;
        last = Wallet::Instance->coins;
    }
    ASSERT_TRUE(Bought(oven));
    // The price is 80 ticks of 2 exactly, so there is no overshoot and any extra payment would
    // show.
    EXPECT_EQ(Wallet::Instance->coins, 5000 - 160);
}

TEST_F(Buildings, FirstCreationSavesNotBoughtAndTheAuthoredPrice) {
    BuildCafe({{"Oven", 12, -1, 300}});
    // The fallback of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(Prefs::GetInt(SavedKeys::Building(12), -1), 0);
    EXPECT_EQ(Prefs::GetInt(SavedKeys::BuildingCost(12)), 300);
    EXPECT_EQ(buildings[0]->cost->text, "300");
    EXPECT_TRUE(buildings[0]->buildCollider && buildings[0]->buildCollider->enabled());
}

TEST_F(Buildings, OnlyThePlayerStartsAPurchase) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    BuildCafe({{"Oven", 3, -1, 160}});
    // Body, collider and position stay the same, so the layer is the only reason left for the
    // building to ignore this visitor.
    player->set_layer(14);
    StepInto(*buildings[0]);
    engine.RunSeconds(0.5);
    EXPECT_EQ(Wallet::Instance->coins, 1000);
    EXPECT_FALSE(buildings[0]->isInRange);
}

// ---- buying -------------------------------------------------------------------------------

TEST_F(Buildings, BuyingShowsTheMainObjectWithAPopUpAndThenSwitchesOnItsObstacles) {
    // At a price of 10 the tick is 1, so the purchase takes ten ticks, well inside the 100 frames
    // allowed below.
    Prefs::SetInt(SavedKeys::Coins, 1000);
    BuildCafe({{"Oven", 3, -1, 10}});
    Building& oven = *buildings[0];
    StepInto(oven);
    for (int frame = 0; frame < 100 && !Bought(oven); ++frame) engine.Frame();
    ASSERT_TRUE(Bought(oven));
    EXPECT_FALSE(oven.buildCollider->enabled());
    EXPECT_TRUE(oven.workerPan[0]->activeSelf());
    EXPECT_TRUE(oven.isBuilt);

    // Part way: flat at first, over the top later; never past 120 % plus a step.
    auto* obstacle = oven.mainObject->GetComponentInChildren<NavObstacle>();
    ASSERT_NE(obstacle, nullptr);
    // The highest scale seen is kept over the whole pop-up, because by the time the obstacle comes
    // on the object is back at its own size.
    float highest = 0;
    int steps = 0;
    while (!obstacle->enabled() && steps < 200) {
        // The limit is counted in fixed steps, which the pop-up moves by; a frame need not hold
        // exactly one of them.
        const auto before = engine.clock().fixedStepCount;
        engine.Frame();
        steps += static_cast<int>(engine.clock().fixedStepCount - before);
        highest = std::max(highest, oven.mainObject->transform().localScale().y);
    }
    EXPECT_TRUE(obstacle->enabled());
    EXPECT_GT(highest, 2.0f * 1.2f - 0.001f);
    // The end must be exactly the authored scale, not merely close to it, or each pop-up would
    // leave the object a little off.
    EXPECT_EQ(oven.mainObject->transform().localScale(), Vector3(1, 2, 1));
}

TEST_F(Buildings, PopUpOfAUnitScaleTakesFifteenStepsUpAndFourDown) {
    BuildCafe({{"Oven", 3, -1, 10}});
    Building& oven = *buildings[0];
    GameObject& box = scene().Create("Box");
    std::vector<float> ys;
    // The object is flattened within this call, before any frame runs, so it is never seen at full
    // size first.
    oven.PupUpExternal(box);
    EXPECT_EQ(box.transform().localScale().y, 0);
    // One height is noted for each fixed step, as long as no frame holds two. The loop ends when
    // the scale is exactly one again, with 40 steps as a stop for a pop-up that never gets there.
    for (int i = 0; i < 40 && box.transform().localScale() != vec::one; ++i) {
        const auto before = engine.clock().fixedStepCount;
        while (engine.clock().fixedStepCount == before) engine.Frame();
        ys.push_back(box.transform().localScale().y);
    }
    ASSERT_EQ(ys.size(), 19u);
    // Index 14 is the 15th step, the first to reach 1.2; four more bring it down, which makes 19
    // in all.
    EXPECT_GE(ys[14], 1.2f);
    EXPECT_LT(ys[13], 1.2f);
    EXPECT_EQ(box.transform().localScale(), vec::one);
}

TEST_F(Buildings, APopUpThatCannotMoveEndsOnItsStartingScaleAtOnce) {
    // With a speed factor of 0 the scale could never climb to its peak, so the pop-up has to give
    // up by itself and restore the size it started from, even an uneven one.
    BuildCafe({{"Oven", 3, -1, 10, true, {0, 0, 0}, 0.0f}});
    GameObject& box = scene().Create("Box");
    box.transform().set_localScale({2, 3, 2});
    buildings[0]->PupUpExternal(box);
    engine.RunFrames(2);
    EXPECT_EQ(box.transform().localScale(), Vector3(2, 3, 2));
}

TEST_F(Buildings, LevelsAreReportedOnceEachUnderTheirGuardKeys) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    const std::vector<BuildingPlan> cafe = {{"Oven", 3, -1, 10},
                                            {"Shelf", 7, 3, 50, false, {6, 0, 0}}};
    BuildCafe(cafe);
    StepInto(*buildings[0]);
    engine.RunSeconds(0.5);
    ASSERT_TRUE(Bought(*buildings[0]));
    EXPECT_EQ(events().Count("build_Oven"), 1);
    EXPECT_EQ(events().Count("unlocked_Shelf"), 1);
    // A guard key is the name, the level and "none" for an empty parameter. The oven is reported
    // at level 1, while the shelf is reported at level 0, since it has only become available.
    EXPECT_EQ(Prefs::GetInt("Oven1none"), 1);
    EXPECT_EQ(Prefs::GetInt("Shelf0none"), 1);
    auto& progress = dynamic_cast<LocalProgressAnalytics&>(Services::ProgressAnalytics());
    EXPECT_EQ(progress.Count("Oven 1.none"), 1);

    // The event name is the same for each level, but the guard is now Oven2none, so the count goes
    // to 2.
    buildings[0]->UpgradeBuilding();
    EXPECT_EQ(buildings[0]->GetBuildingLevel(), 2);
    EXPECT_EQ(events().Count("build_Oven"), 2) << "level 2 has its own guard";

    // The guards are in the store and outlive the scene, so the level 1 upgrade repeated at
    // start-up finds its key set and sends nothing.
    Restart(cafe);  // every start-up re-runs the first upgrade: nothing new is sent
    EXPECT_TRUE(Bought(*buildings[0]));
    EXPECT_EQ(events().Count("build_Oven"), 2);
    EXPECT_EQ(events().Count("unlocked_Shelf"), 1);
}

TEST(BuildingKeys, LevelGuardsAreNameLevelAndParameterAndNameTheirOwner) {
    EXPECT_EQ(SavedKeys::BuildingLevelGuard("Oven", 2, ""), "Oven2none");
    // A parameter replaces the "none" at the end. Owner knows a guard by its whole shape, so a
    // bare "none" without name and level belongs to nobody.
    EXPECT_EQ(SavedKeys::BuildingLevelGuard("Oven", 0, "x"), "Oven0x");
    EXPECT_EQ(SavedKeys::Owner("Oven2none"), "AnalyticsManager (one-time guard)");
    EXPECT_EQ(SavedKeys::Owner("none"), "");
}

TEST_F(Buildings, LaterUpgradesRaiseTheLevelAndSwitchOnThePanelsWithoutBuyingAgain) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    BuildCafe({{"Oven", 3, -1, 10}, {"Shelf", 7, 3, 50, false, {6, 0, 0}}});
    Building& oven = *buildings[0];
    StepInto(oven);
    engine.RunSeconds(1.0);
    ASSERT_TRUE(Bought(oven));
    const int coins = Wallet::Instance->coins;
    // Panel and scale are put into states that a bought oven would not have, so that the next
    // upgrade must visibly switch the one on and leave the other alone.
    oven.workerPan[0]->SetActive(false);
    oven.mainObject->transform().set_localScale({3, 3, 3});

    oven.UpgradeBuilding();
    EXPECT_EQ(oven.GetBuildingLevel(), 2);
    EXPECT_TRUE(oven.workerPan[0]->activeSelf()) << "panels come on with every upgrade";
    // A pop-up flattens its object as it starts, so a second one would already show here without
    // running a frame.
    EXPECT_EQ(oven.mainObject->transform().localScale(), Vector3(3, 3, 3)) << "no second pop-up";
    EXPECT_EQ(Prefs::GetInt(SavedKeys::Building(3)), 1);
    EXPECT_EQ(Wallet::Instance->coins, coins);
    // The shelf is available but not bought, so it is still listed; the upgrade must neither drop
    // it nor announce it again.
    EXPECT_EQ(UnlockBuildingManager::Instance->CafeProps.size(), 1u);
    EXPECT_EQ(events().Count("unlocked_Shelf"), 1);
}

TEST_F(Buildings, TheActionZoneIsMovedOutOfReachAndBackByItsHeightAlone) {
    BuildCafe({{"Oven", 3, -1, 10}});
    Building& oven = *buildings[0];
    // This is a second box on the same object, apart from the purchase zone, so moving it leaves
    // buildCollider alone.
    auto& zone = oven.demoObject->AddComponent<BoxCollider>();
    oven.actionCollider = &zone;
    struct Case {
        Vector3 centre;
        bool state;
        Vector3 want;
    };
    // Switching off puts the centre at height -10 and switching on puts it at 0, not at the height
    // it had before: 0.5 goes to -10 and then to 0. The other two coordinates are kept.
    const Case cases[] = {{{1, 0.5f, 2}, false, {1, -10, 2}},
                          {{1, -10, 2}, true, {1, 0, 2}},
                          {{-3, 4, 0.25f}, true, {-3, 0, 0.25f}},
                          {{0, 0, 0}, false, {0, -10, 0}}};
    for (const Case& c : cases) {
        zone.set_center(c.centre);
        oven.SetActionCollider(c.state);
        EXPECT_EQ(zone.center(), c.want) << "state " << c.state;
        EXPECT_TRUE(zone.enabled()) << "moved, never switched off";
    }
    oven.actionCollider = Ref<BoxCollider>();
    oven.SetActionCollider(false);  // no action zone: nothing to move
}

// ---- the unlock chain ---------------------------------------------------------------------

TEST_F(Buildings, BuyingMakesItsFollowersAvailableAndLeavesTheOthersHidden) {
    // Two levels of followers: building 5 leads to 6 and 7, and 6 leads to 8. Buying 5 must
    // therefore not reach the hall.
    Prefs::SetInt(SavedKeys::Coins, 1000);
    BuildCafe({{"Oven", 5, -1, 10},
               {"ShelfA", 6, 5, 50, false, {6, 0, 0}},
               {"ShelfB", 7, 5, 50, false, {-6, 0, 0}},
               {"Hall", 8, 6, 50, false, {0, 0, 6}}});
    auto& props = UnlockBuildingManager::Instance->CafeProps;
    EXPECT_EQ(props.size(), 3u);
    StepInto(*buildings[0]);
    // Ten ticks of 1 at no more than one every second frame take about 20 frames, so half a second
    // is enough.
    engine.RunSeconds(0.5);
    ASSERT_TRUE(Bought(*buildings[0]));
    EXPECT_TRUE(buildings[1]->gameObject().activeSelf());
    EXPECT_TRUE(buildings[2]->gameObject().activeSelf());
    EXPECT_FALSE(buildings[3]->gameObject().activeSelf());
    EXPECT_TRUE(buildings[1]->demoObject->activeSelf()) << "for sale";
    EXPECT_EQ(buildings[1]->cost->text, "50");
    EXPECT_EQ(props.size(), 3u)
        << "the oven was never listed; the shelves stay listed until bought";

    // The player goes straight from the oven to the first shelf. Its price of 50 drains in 50
    // ticks, about 1.7 s, which the two seconds below cover.
    StepInto(*buildings[1]);
    engine.RunSeconds(2.0);
    ASSERT_TRUE(Bought(*buildings[1]));
    EXPECT_TRUE(buildings[3]->gameObject().activeSelf());
    // The bought shelf has left the list; the other shelf and the hall, both still unbought,
    // remain on it.
    EXPECT_EQ(props.size(), 2u);
    for (auto& p : props) EXPECT_NE(p.get(), &buildings[1]->gameObject());
}

TEST_F(Buildings, EveryStartUpRerunsTheChainAndBoughtFollowersRestoreThemselves) {
    // Oven 5 bought; its followers: shelf 6 (bought, followed by hall 8) and shelf 7 (not).
    Prefs::SetInt(SavedKeys::Building(5), 1);
    // Apart from the oven, every building starts hidden, so the shelf can act on its own saved
    // purchase only after the chain has switched it on.
    Prefs::SetInt(SavedKeys::Building(6), 1);
    Prefs::SetInt(SavedKeys::Building(7), 0);
    Prefs::SetInt(SavedKeys::BuildingCost(7), 30);
    BuildCafe({{"Oven", 5, -1, 100},
               {"ShelfA", 6, 5, 50, false, {6, 0, 0}},
               {"ShelfB", 7, 5, 50, false, {-6, 0, 0}},
               {"Hall", 8, 6, 200, false, {0, 0, 6}},
               {"Garden", 9, 7, 200, false, {0, 0, -6}}});
    // Restoring goes link by link, from the oven to the shelf to the hall, and the extra frames
    // give the later links time to start.
    engine.RunFrames(2);
    EXPECT_TRUE(Bought(*buildings[0]));
    EXPECT_TRUE(Bought(*buildings[1]));
    EXPECT_EQ(buildings[1]->GetBuildingLevel(), 1);
    EXPECT_TRUE(buildings[2]->gameObject().activeSelf());
    EXPECT_FALSE(Bought(*buildings[2]));
    // The saved remainder of 30 wins over the authored price of 50.
    EXPECT_EQ(buildings[2]->buildingCost, 30);
    EXPECT_TRUE(buildings[3]->gameObject().activeSelf()) << "the bought follower unlocked its own";
    EXPECT_FALSE(Bought(*buildings[3]));
    EXPECT_FALSE(buildings[4]->gameObject().activeSelf());
    // Four buildings were listed and the bought shelf took itself off, which leaves the other
    // shelf, the hall and the garden.
    EXPECT_EQ(UnlockBuildingManager::Instance->CafeProps.size(), 3u);
}

TEST_F(Buildings, NegativeIdsSaveTheirKeysButUnlockAndReportNothing) {
    Prefs::SetInt(SavedKeys::Coins, 1000);
    // The follower names -3 as its predecessor, so the ids do match; it stays hidden because a
    // negative id runs no unlocking at all.
    BuildCafe({{"Kiosk", -3, -1, 10}, {"Follower", 4, -3, 50, false, {6, 0, 0}}});
    EXPECT_EQ(Prefs::GetInt(SavedKeys::BuildingCost(-3)), 10);
    StepInto(*buildings[0]);
    engine.RunSeconds(0.5);
    EXPECT_TRUE(Bought(*buildings[0]));
    // The bought flag is stored under the bare id as text, sign included.
    EXPECT_EQ(Prefs::GetInt("-3"), 1);
    EXPECT_FALSE(buildings[1]->gameObject().activeSelf());
    EXPECT_EQ(events().Sent().size(), 0u);
    EXPECT_FALSE(Prefs::HasKey("Kiosk1none"));
}

TEST(UnlockBuildingManagerInstance, TheFirstOneCreatedKeepsIt) {
    Engine engine;
    Scene& s = engine.scene();
    // Both exist at once, so this checks that a later manager neither takes over the instance nor
    // clears it when it goes. Only the holder's own end sets it to null.
    auto& first = s.Create("A").AddComponent<UnlockBuildingManager>();
    auto& second = s.Create("B").AddComponent<UnlockBuildingManager>();
    EXPECT_EQ(UnlockBuildingManager::Instance, &first);
    s.Destroy(second.gameObject());
    // The frame lets the destruction take effect before the instance is looked at.
    engine.Frame();
    EXPECT_EQ(UnlockBuildingManager::Instance, &first);
    s.Destroy(first.gameObject());
    engine.Frame();
    EXPECT_EQ(UnlockBuildingManager::Instance, nullptr);
}

// ---- the template -------------------------------------------------------------------------

TEST_F(Buildings, TheBuildingTemplateIsForSaleWithItsPriceAndAClosedMainObject) {
    // An empty plan still creates the wallet, the manager, the effects and the player, which gives
    // the copied template a working cafe to start in.
    BuildCafe({});
    SceneFiles files(SceneFiles::DefaultContentDir());
    GameObject& copy =
        Instantiate(files.Template(scene(), "Building"), Vector3{0, 0, 0}, Identity());
    engine.Frame();
    auto* b = copy.GetComponent<Building>();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->demoObject && b->mainObject && b->cost);
    EXPECT_FALSE(b->mainObject->activeSelf());
    EXPECT_TRUE(b->demoObject->activeSelf());
    EXPECT_EQ(b->cost->text, std::to_string(b->buildingCost));
    ASSERT_TRUE(b->buildCollider);
    EXPECT_TRUE(b->buildCollider->isTrigger());
    EXPECT_TRUE(b->buildCollider->enabled());
    // The count is asserted first because the next line reads child 0, which must exist.
    ASSERT_GT(b->demoObject->transform().childCount(), 0);
    EXPECT_EQ(b->demoObject->transform().child(0)->gameObject().name, "MoneyTarget");
}

}  // namespace
