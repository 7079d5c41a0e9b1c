// The road of one order, from the door to money spent: the customer line brings a customer for a
// dish on the menu into that dish's order line; it takes its meal from that line's shelf, pays
// what it carries at its hall's attended till into the hall's cash pile, eats and walks out; the
// player walks through the pile into the wallet, which saves "Coins" at every change, and spends
// the money in a building's purchase zone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/services/local_analytics.hpp"
#include "game/economy/wallet.hpp"
#include "game/stations/building.hpp"
#include "tests/game/customer_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::customertest::CustomerScene;

namespace {

const Vector3 kBuildingAt{-8, 0, -7};

class RoadOfOneOrder : public CustomerScene {
  protected:
    RoadOfOneOrder() {
        paid = Client::manageClientAction.Subscribe([this] { ++payments; });
        Load([this] {
            // The line's first attempt comes one second in.
            Line().respawnTime = 1;
            scene().Create("Wallet").AddComponent<Wallet>();
            GameObject& plan = files.Template(scene(), "Building");
            Building& b = *plan.GetComponent<Building>();
            b.buildingId = 90;
            b.previousBuildingId = -1;
            b.buildingCost = 10;
            building = Instantiate(plan, kBuildingAt, Identity()).GetComponent<Building>();
        });
    }
    ~RoadOfOneOrder() override { Client::manageClientAction.Unsubscribe(paid); }

    int Coins() { return Wallet::Instance ? Wallet::Instance->coins : -1; }
    int SavedCoins() { return store.GetInt(SavedKeys::Coins, -1); }
    // Runs until `done`, checking at every frame that the saved balance is the balance.
    bool RunSavingCoins(const std::function<bool()>& done, double seconds) {
        return RunUntil(
            [&] {
                EXPECT_EQ(SavedCoins(), Coins()) << "at " << Now() << " s";
                return done();
            },
            seconds);
    }

    Ref<Building> building;
    Notification::Id paid = 0;
    int payments = 0;
};

TEST_F(RoadOfOneOrder, MoneyGoesFromTheCustomerThroughTheTillsPileAndTheWalletIntoABuilding) {
    for (int shelf = 0; shelf < 4; ++shelf) Stock(shelf, 1, 10);
    ASSERT_TRUE(building);
    EXPECT_EQ(Coins(), 0);

    // 1. A customer for a menu entry comes in and queues in that entry's order line.
    Ref<Client> c;
    ASSERT_TRUE(RunUntil(
        [&] {
            c = scene().FindObjectOfType<Client>();
            return static_cast<bool>(c);
        },
        3));
    Line().respawnTime = 100000;
    const int line = c->queryId;
    ASSERT_GE(line, 0);
    ASSERT_LT(line, 4);
    ASSERT_EQ(Line().QueueCount(line), 1);
    EXPECT_EQ(Line().Queue(line)->front().get(), c.get());

    // 2. At the head of the line it orders that entry and takes its meal from the line's shelf.
    ASSERT_TRUE(RunUntil([&] { return c->menuChecked; }, 20));
    ASSERT_EQ(c->order.size(), 1u);
    EXPECT_EQ(c->order[0], TheMenu().GetMealName(line));
    ASSERT_TRUE(RunUntil([&] { return c->queryId >= 4; }, 10));
    EXPECT_EQ(Shelf(line).GetInredientsCount(), 0);
    EXPECT_EQ(c->pcOb->count(), 1);

    // 3. Its hall's till opens when the player stands at it: the customer pays the cost of what
    // it carries, the payment is announced, and the hall's pile holds it.
    const int hall = line <= 1 ? 0 : 1;
    Run(5);
    EXPECT_EQ(payments, 0) << "nobody at the till";
    Attend(hall);
    ASSERT_TRUE(RunUntil([&] { return payments == 1; }, 5));
    ASSERT_TRUE(RunUntil([&] { return !Pile(hall).placing && Pile(hall).HeldMoney() == 10; }, 5));
    EXPECT_EQ(Pile(1 - hall).HeldMoney(), 0);
    EXPECT_EQ(Coins(), 0) << "the money waits on the pile";

    // 4. It sits at a table of its hall, eats and walks out.
    LeaveTills();
    Ref<DinnerTable> table = c->selectedTable;
    ASSERT_TRUE(table);
    EXPECT_EQ(table->pastaHall, hall == 1);
    ASSERT_TRUE(RunUntil([&] { return !c; }, 60));
    EXPECT_FALSE(table->isPlased);
    EXPECT_EQ(payments, 1);

    // 5. The player walks into the pile: every coin reaches the wallet, saved at each change.
    Find("player")->transform().set_position(
        Find(hall == 0 ? "cash1" : "cash2")->transform().position());
    ASSERT_TRUE(RunSavingCoins([&] { return Coins() == 10; }, 5));
    Run(1);
    EXPECT_EQ(Coins(), 10);
    EXPECT_EQ(SavedCoins(), 10);
    EXPECT_EQ(Pile(hall).HeldMoney(), 0);

    // 6. Standing in the building's purchase zone spends it: the building is bought and reported.
    Find("player")->transform().set_position(kBuildingAt);
    ASSERT_TRUE(RunSavingCoins([&] { return building->buildingLevel == 1; }, 5));
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(SavedCoins(), 0);
    EXPECT_EQ(building->buildingCost, 0);
    EXPECT_TRUE(building->mainObject->activeSelf());
    EXPECT_EQ(store.GetInt(SavedKeys::Building(90), -1), 1);
    auto& events = dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    EXPECT_EQ(events.Count("build_Building"), 1);
}

}  // namespace
