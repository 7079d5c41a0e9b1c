// Shelf units: buying one shows its shelves with a pop-up and switches their zones on; a bought
// unit does the same at every start-up, and its shelves then rebuild their saved piles.
#include "game/stations/warehouse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/collider.hpp"
#include "game/economy/wallet.hpp"
#include "game/stations/unlock_building_manager.hpp"
#include "tests/game/shelf_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::shelftest::kAway;

namespace {

// The constructor adds the managers, so they are in the scene before a test makes its first unit.
// A test then buys the unit either by standing a player with coins at its demo object or by
// calling UpgradeBuilding directly, which needs neither.
class Warehouses : public cafe::shelftest::ShelfScene {
  protected:
    Warehouses() { AddManagers(); }

    void AddManagers() {
        scene().Create("Manager").AddComponent<UnlockBuildingManager>();
        scene().Create("Wallet").AddComponent<Wallet>();
    }
    // Restart is followed by fresh managers, but not by a fresh unit: a test has to call MakeUnit
    // again with the same id to meet what was saved before.
    void RestartCafe() {
        Restart();
        AddManagers();
    }

    // The unit from its template, with its id and the names its shelves' keys are built from.
    Warehouse& MakeUnit(int id, Vector3 at = {0, 0, 0}) {
        // In one batch, as a scene file loads: the id is in place before the creation step.
        scene().BeginBatch();
        GameObject& o = Instantiate(Template("Warehouse"), at, Identity());
        auto& unit = *o.GetComponent<Warehouse>();
        unit.buildingId = id;
        unit.buildingCost = 40;
        // Both names are fixed, so a unit made after a restart gets the same keys as the one
        // before it and finds that unit's piles.
        o.Find("WarehouseShelfA")->name = "UnitShelfA";
        o.Find("WarehouseShelfB")->name = "UnitShelfB";
        scene().EndBatch();
        return unit;
    }
    // The index is not checked here; it must be below the size of `holder`.
    static IngredientBox& Shelf(Warehouse& unit, int i) {
        return *unit.holder[static_cast<std::size_t>(i)]->GetComponent<IngredientBox>();
    }
    static bool ZoneOn(Warehouse& unit, int i) {
        return unit.holder[static_cast<std::size_t>(i)]->GetComponent<BoxCollider>()->enabled();
    }
};

TEST_F(Warehouses, UnitForSaleKeepsItsShelvesHiddenAndClosed) {
    Warehouse& unit = MakeUnit(7);
    engine.Frame();
    // Asserted, not just expected, because the loop below indexes `holder` with 0 and 1.
    ASSERT_EQ(unit.holder.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(unit.holder[static_cast<std::size_t>(i)]->activeSelf());
        EXPECT_FALSE(ZoneOn(unit, i));
    }
    EXPECT_TRUE(unit.demoObject->activeSelf());
}

TEST_F(Warehouses, BuyingShowsTheShelvesWithAPopUpAndOpensTheirZones) {
    Warehouse& unit = MakeUnit(7);
    GameObject& player = MakeCharacter(kAway);
    Wallet::Instance->coins = 100;
    engine.Frame();
    player.transform().set_position(unit.demoObject->transform().position() + Vector3(0, 0, 0.6f));
    RunPhysicsSteps(1);
    // One coin per tick below a price of 80, a tick every other frame: 40 ticks, then the pop-up.
    engine.RunSeconds(2.5);
    // 100 coins less the price of 40; a unit that went on charging after the purchase would leave
    // fewer.
    EXPECT_EQ(Wallet::Instance->coins, 60);
    ASSERT_EQ(unit.buildingLevel, 1);
    EXPECT_EQ(Prefs::GetInt("7"), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        GameObject& shelf = *unit.holder[static_cast<std::size_t>(i)];
        EXPECT_TRUE(shelf.activeInHierarchy());
        EXPECT_TRUE(ZoneOn(unit, i));
        EXPECT_TRUE(ApproxEqual(shelf.transform().localScale(), vec::one));
        // The default of -1 tells a key that was never written from a stored count of 0.
        EXPECT_EQ(Prefs::GetInt(Shelf(unit, i).boxKey, -1), 0) << "the shelf has started";
    }
}

TEST_F(Warehouses, PopUpOfAShelfStartsFlatAndEndsOnItsOwnScale) {
    Warehouse& unit = MakeUnit(7);
    engine.Frame();
    GameObject& shelf = *unit.holder[0];
    // Called directly, so the scale can be read before any physics step has moved it.
    unit.UpgradeBuilding();
    EXPECT_FLOAT_EQ(shelf.transform().localScale().y, 0.0f);
    float peak = 0;
    // Sampled after each step, since one look at the end would miss the overshoot: the height
    // climbs from 0 past 1 to at least 1.2, then returns to exactly 1.
    for (int i = 0; i < 60; ++i) {
        RunPhysicsSteps(1);
        peak = std::max(peak, shelf.transform().localScale().y);
    }
    EXPECT_GE(peak, 1.2f);
    EXPECT_EQ(shelf.transform().localScale(), vec::one);
}

TEST_F(Warehouses, AShelfAlreadyShownIsNotPoppedButItsZoneIsOpened) {
    Warehouse& unit = MakeUnit(7);
    unit.holder[1]->SetActive(true);
    engine.Frame();
    unit.UpgradeBuilding();
    // Read with no frame in between: had this shelf been popped, its height would be 0 now, as it
    // is for shelf 0 below.
    EXPECT_EQ(unit.holder[1]->transform().localScale(), vec::one);
    EXPECT_TRUE(ZoneOn(unit, 1));
    EXPECT_FLOAT_EQ(unit.holder[0]->transform().localScale().y, 0.0f);
}

TEST_F(Warehouses, BoughtUnitReopensAtStartUpAndItsShelvesRebuildTheirPiles) {
    Warehouse& unit = MakeUnit(7);
    engine.Frame();
    unit.UpgradeBuilding();
    // Gives the shelves, shown only by the purchase, a frame to start before items are added.
    engine.Frame();
    // Two items go on one shelf and one on the other, so piles restored under each other's keys
    // would show up as swapped counts.
    ASSERT_TRUE(Shelf(unit, 0).AddIng());
    ASSERT_TRUE(Shelf(unit, 0).AddIng());
    ASSERT_TRUE(Shelf(unit, 1).AddIng());

    // From here on the test works with `again`; `unit` belongs to the scene before the restart.
    RestartCafe();
    Warehouse& again = MakeUnit(7);
    engine.RunSeconds(0.5);
    EXPECT_EQ(again.buildingLevel, 1);
    EXPECT_FALSE(again.demoObject->activeSelf());
    EXPECT_TRUE(again.holder[0]->activeInHierarchy());
    EXPECT_TRUE(ZoneOn(again, 0) && ZoneOn(again, 1));
    EXPECT_EQ(Shelf(again, 0).GetInredientsCount(), 2);
    EXPECT_EQ(Shelf(again, 1).GetInredientsCount(), 1);
    EXPECT_EQ(Shelf(again, 0).GetIngredientName(), Food::ingredientsName::Dough);
}

}  // namespace
