// The first hall's staff end to end: from a fresh store the bot buys the worker post and hires
// the whole first-hall staff through the hiring panel's buttons; then, with nobody at the
// joystick, the staff keeps the chain going from the storage room to the till's cash pile.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/ui/joystick.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/client.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/wallet.hpp"
#include "game/stations/building.hpp"
#include "game/workers/worker_manager.hpp"
#include "tests/e2e/cafe_run.hpp"

namespace {

using cafe_test::CafeRun;

// The panel whose rows are the first hall's workers (its first record is the storekeeper).
cafe::WorkerManager* FirstHallPanel(engine::Scene& scene) {
    for (cafe::WorkerManager* m : scene.FindObjectsOfType<cafe::WorkerManager>(true))
        if (!m->workersActivity.empty() && m->workersActivity[0].workerName == "Storekeeper")
            return m;
    return nullptr;
}

int Hired(const cafe::WorkerManager& panel) {
    int hired = 0;
    for (const cafe::WorkerActivity& r : panel.workersActivity) hired += r.workerLevel > 0;
    return hired;
}

TEST(CafeStaff, TheBotHiresTheWholeFirstHallStaffAndThenTheCafeRunsWithoutThePlayer) {
#if defined(__SANITIZE_ADDRESS__)
    // Game hours of the whole cafe take the sanitizers' build past any test's time limit; the
    // other builds run it, and the sanitizer soak plays the bot for a game hour.
    GTEST_SKIP() << "hours of game time: left to the builds without sanitizers";
#endif
    CafeRun run(std::make_unique<engine::MemoryStore>());
    run.AddBot();
    ASSERT_TRUE(run.hasBot());
    cafe::WorkerManager* panel = FirstHallPanel(run.scene());
    ASSERT_NE(panel, nullptr);
    const int staff = static_cast<int>(panel->workersActivity.size());
    ASSERT_EQ(staff, 7);

    // A player who keeps playing hires all of them within about three game hours.
    double minutes = 0;
    while (Hired(*panel) < staff && minutes < 200) {
        run.RunSeconds(60);
        minutes += 1;
    }
    ASSERT_EQ(Hired(*panel), staff) << "after " << minutes << " game minutes";
    RecordProperty("staff_hired_at_minutes", std::to_string(static_cast<int>(minutes)));
    for (const cafe::WorkerActivity& r : panel->workersActivity) {
        ASSERT_TRUE(r.workerObject);
        EXPECT_TRUE(r.workerObject->activeInHierarchy()) << r.workerName;
        EXPECT_EQ(run.store().GetInt("worker_" + r.workerName + "_level"), r.workerLevel);
    }

    // Hands off: the stick let go, and the bot gone, for 20 game minutes.
    run.DropBot();
    engine::Joystick::SetHeld({0, 0});
    // A rewarded video the bot asked for last plays to its end (the game stands still
    // meanwhile) and its reward is paid; a panel or a walk the bot left open settles.
    for (int frame = 0; engine::Time::timeScale() < 1 && frame < 120 * 60; ++frame) run.Frame();
    run.RunSeconds(5);
    int paid = 0;
    const auto id = cafe::Client::manageClientAction.Subscribe([&paid] { ++paid; });
    const cafe::CashHolder* till = nullptr;
    for (cafe::CashHolder* pile : run.scene().FindObjectsOfType<cafe::CashHolder>(true))
        if (pile->gameObject().fileId == "tillCash/pile") till = pile;
    ASSERT_NE(till, nullptr);
    const int before = till->HeldMoney();
    const int coins = cafe::Wallet::Instance->coins;
    run.RunSeconds(20 * 60);
    cafe::Client::manageClientAction.Unsubscribe(id);
    EXPECT_GE(paid, 10) << "customers kept paying at the cashier's till";
    EXPECT_GT(till->HeldMoney(), before) << "the till's pile grew";
    EXPECT_EQ(cafe::Wallet::Instance->coins, coins) << "nobody collected";
}

// A save of the whole cafe with every building bought and every worker hired, the tutorial
// done and the first car's camera show seen: the keys a player has after a few hours, taken
// from the scene itself (its buildings' ids and its panels' workers).
std::unique_ptr<engine::MemoryStore> WholeStaffedCafe() {
    auto store = std::make_unique<engine::MemoryStore>();
    std::map<std::string, int> keys;
    {
        CafeRun look(std::make_unique<engine::MemoryStore>());
        int workers = 0;
        for (cafe::Building* b : look.scene().FindObjectsOfType<cafe::Building>(true))
            if (b->buildingId >= 0) keys[std::to_string(b->buildingId)] = 1;
        for (cafe::WorkerManager* m : look.scene().FindObjectsOfType<cafe::WorkerManager>(true))
            for (const cafe::WorkerActivity& r : m->workersActivity) {
                keys["worker_" + r.workerName + "_level"] = 1;
                ++workers;
            }
        keys["WorkersHired"] = workers;
    }
    keys["firstMoneyPick"] = 1;
    keys["TutorStage"] = 7;
    keys["DriveThruValue"] = 1;
    keys["CarClientPointed"] = 1;
    for (const auto& [key, value] : keys) store->SetInt(key, value);
    return store;
}

// With the whole staff at work the hall's shelves are kept full and drained by walk-ins and
// waiters alike; the bot still brings each car its dishes (the hall's shelf of a dish the car
// waits for is not let take them on the way out of the kitchen, and what is in hand does not
// keep the bot on another dish for good), so cars keep paying, one after another.
TEST(CafeStaff, WithTheWholeStaffHiredTheBotKeepsTheDriveThruServed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "game minutes of the whole cafe: left to the builds without sanitizers";
#endif
    CafeRun run(WholeStaffedCafe());
    ASSERT_EQ(run.store().GetInt("WorkersHired"), 15);
    run.AddBot();
    ASSERT_TRUE(run.hasBot());
    int paid = 0;
    const auto id = cafe::CarClient::manageCarClientAction.Subscribe([&paid] { ++paid; });
    // The staff needs a few minutes to fill the shelves; from then on, in every five game
    // minutes of half an hour, some car pays. Game minutes: the bot's videos for boosters and
    // bonuses stand the game still.
    ASSERT_TRUE(run.RunGameSeconds(5 * 60));
    const int warmUp = paid;
    std::vector<int> perSpell;
    std::string spells;
    for (int spell = 0; spell < 6; ++spell) {
        const int before = paid;
        ASSERT_TRUE(run.RunGameSeconds(5 * 60)) << "the game stood still in spell " << spell;
        perSpell.push_back(paid - before);
        spells += " " + std::to_string(paid - before);
    }
    cafe::CarClient::manageCarClientAction.Unsubscribe(id);
    RecordProperty("cars_paid_per_five_minutes", spells);
    for (std::size_t i = 0; i < perSpell.size(); ++i)
        EXPECT_GT(perSpell[i], 0) << "no car paid in game minutes " << 5 * (i + 1) << " to "
                                  << 5 * (i + 2) << "; per five minutes:" << spells;
    EXPECT_GE(paid - warmUp, 12) << "cars paid in half an hour; per five minutes:" << spells;
}

}  // namespace
