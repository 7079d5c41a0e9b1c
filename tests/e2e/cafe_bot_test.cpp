// The cafe scene played end to end: the opening chain is affordable, the bot serves customers
// whose money reaches the wallet, and a restart from the save file brings back what was
// bought, stocked and earned.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/scene.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/store/store.hpp"
#include "game/customers/client.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/wallet.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/unlock_building_manager.hpp"
#include "tests/e2e/cafe_run.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using cafe_test::CafeRun;

// The store as key -> "type value", which prints readably when two differ.
std::map<std::string, std::string> Contents(engine::Store& store) {
    std::map<std::string, std::string> out;
    for (const engine::StoreEntry& e : store.Entries()) out[e.key] = e.type + " " + e.value;
    return out;
}

std::map<int, cafe::Building*> BuildingsById(engine::Scene& scene) {
    std::map<int, cafe::Building*> byId;
    for (cafe::Building* b : scene.FindObjectsOfType<cafe::Building>(true)) byId[b->buildingId] = b;
    return byId;
}

TEST(CafeScene, ChainLeadsFromTheFirstPurchaseToTheOvenWithinTheStartingCash) {
    CafeRun run(std::make_unique<engine::MemoryStore>());
    engine::Scene& scene = run.scene();
    const auto all = scene.FindObjectsOfType<cafe::Building>(true);
    const auto byId = BuildingsById(scene);
    ASSERT_EQ(byId.size(), all.size()) << "two buildings share an id";

    // Every building follows one that exists (or none), and waits in the list until then.
    const auto* unlocks = scene.FindObjectOfType<cafe::UnlockBuildingManager>(true);
    ASSERT_NE(unlocks, nullptr);
    std::set<const engine::GameObject*> waiting;
    for (const auto& o : unlocks->CafeProps) waiting.insert(o.get());
    for (cafe::Building* b : all) {
        const bool first = b->previousBuildingId < 0;
        if (!first) {
            EXPECT_TRUE(byId.count(b->previousBuildingId)) << b->gameObject().name;
        }
        EXPECT_EQ(waiting.count(&b->gameObject()) == 1, !first) << b->gameObject().name;
        EXPECT_EQ(b->gameObject().activeSelf(), first) << b->gameObject().name;
    }

    // From the building for sale at the start, follow the chain to the first oven: that is
    // what must be bought before anyone orders, and the starting cash pays for it.
    const cafe::CashHolder* starter = nullptr;
    for (cafe::CashHolder* p : scene.FindObjectsOfType<cafe::CashHolder>(true))
        if (p->starter) starter = p;
    ASSERT_NE(starter, nullptr);
    const int startingCash = starter->startMoneyValue * starter->moneyPackValue;
    int id = -1, spent = 0;
    bool reachedOven = false;
    for (int step = 0; step < static_cast<int>(all.size()) && !reachedOven; ++step) {
        const cafe::Building* next = nullptr;
        for (cafe::Building* b : all)
            if (b->previousBuildingId == id) next = next ? next : b;
        ASSERT_NE(next, nullptr) << "nothing follows building " << id;
        // What one purchase can cost at most: the price and one tick more.
        spent += next->buildingCost - cafe::Building::TickAmount(next->buildingCost);
        reachedOven = dynamic_cast<const cafe::Furnace*>(next) != nullptr;
        id = next->buildingId;
    }
    EXPECT_TRUE(reachedOven);
    EXPECT_LE(spent, startingCash);
}

TEST(CafeBot, ServesCustomersWhoseMoneyReachesTheWallet) {
    CafeRun run(std::make_unique<engine::MemoryStore>());
    run.AddBot();
    ASSERT_TRUE(run.hasBot()) << "the cafe command has no bot built in";
    long long paid = 0;
    const auto id = cafe::Client::manageClientAction.Subscribe([&paid] { ++paid; });
    long long earned = 0;
    int coins = cafe::Wallet::Instance->coins;
    for (int frame = 0; frame < 15 * 60 * 60; ++frame) {
        run.Frame();
        const int now = cafe::Wallet::Instance->coins;
        if (now > coins) earned += now - coins;
        coins = now;
    }
    cafe::Client::manageClientAction.Unsubscribe(id);
    EXPECT_GE(paid, 3);
    // The starting cash is 300; anything beyond it came from the till's pile.
    EXPECT_GT(earned, 300);
    EXPECT_GE(coins, 0);
}

// What the game keeps across a restart, as the scene shows it.
std::map<std::string, int> Kept(engine::Scene& scene) {
    std::map<std::string, int> kept;
    for (cafe::Building* b : scene.FindObjectsOfType<cafe::Building>(true)) {
        const std::string id = std::to_string(b->buildingId);
        kept["building " + id + " level"] = b->buildingLevel;
        // What is still owed; a bought building does not load it, and one not yet made
        // available has not loaded it yet.
        if (b->buildingLevel == 0 && b->gameObject().activeInHierarchy())
            kept["building " + id + " price"] = b->buildingCost;
    }
    for (cafe::IngredientBox* s : scene.FindObjectsOfType<cafe::IngredientBox>(true))
        if (!s->infinite && s->gameObject().activeInHierarchy())
            kept["shelf " + s->gameObject().fileId] = s->GetInredientsCount();
    for (cafe::BlankTable* t : scene.FindObjectsOfType<cafe::BlankTable>())
        kept["table " + t->gameObject().fileId] = t->GetBlanksCount();
    for (cafe::Furnace* f : scene.FindObjectsOfType<cafe::Furnace>()) {
        kept["oven " + f->gameObject().fileId + " blanks"] = static_cast<int>(f->blanks.size());
        kept["oven " + f->gameObject().fileId + " meals"] = static_cast<int>(f->meals.size());
    }
    kept["coins"] = cafe::Wallet::Instance ? cafe::Wallet::Instance->coins : -1;
    return kept;
}

std::map<std::string, int> PacksOnPiles(engine::Scene& scene) {
    std::map<std::string, int> packs;
    for (cafe::CashHolder* p : scene.FindObjectsOfType<cafe::CashHolder>())
        if (!p->starter) packs[p->gameObject().fileId] = static_cast<int>(p->packsRbs.size());
    return packs;
}

// No money is on its way: no pile is being filled or picked up, no purchase is running.
bool NoMoneyMoving(engine::Scene& scene) {
    for (cafe::CashHolder* p : scene.FindObjectsOfType<cafe::CashHolder>())
        if (p->placing || p->picking) return false;
    for (cafe::Building* b : scene.FindObjectsOfType<cafe::Building>())
        if (b->isInRange) return false;
    return true;
}

TEST(CafeBot, RestartBringsBackWhatWasBoughtStockedAndEarned) {
    cafe_test::ScratchFolder folder("cafe-e2e");
    const auto save = folder / "save.db";
    std::map<std::string, int> before, packsBefore;
    {
        CafeRun run(std::make_unique<engine::SqliteStore>(save));
        run.AddBot();
        ASSERT_TRUE(run.hasBot());
        run.RunSeconds(4 * 60);
        // The game is left when there is something on the counter and at the till, and no
        // money is halfway between two places.
        auto worthKeeping = [&run] {
            const auto kept = Kept(run.scene());
            const auto packs = PacksOnPiles(run.scene());
            return NoMoneyMoving(run.scene()) && kept.at("shelf mealShelf") > 0 &&
                   packs.at("tillCash/pile") > 0;
        };
        for (int i = 0; i < 5 * 60 * 60 && !worthKeeping(); ++i) run.Frame();
        ASSERT_TRUE(worthKeeping());
        before = Kept(run.scene());
        packsBefore = PacksOnPiles(run.scene());
    }
    // The run got somewhere worth keeping.
    ASSERT_GE(before["building 3 level"], 1) << "the oven was never bought";
    std::map<std::string, std::string> saved;
    {
        engine::SqliteStore disk(save);
        saved = Contents(disk);
    }
    ASSERT_FALSE(saved.empty());

    CafeRun again(std::make_unique<engine::SqliteStore>(save));
    // The start-up read everything back and wrote nothing different, but for what every start
    // reports by design: one more session, and the coins it starts with.
    std::map<std::string, std::string> reread = Contents(again.store());
    for (const char* session : {"session_count", "current_soft"}) {
        saved.erase(session);
        reread.erase(session);
    }
    EXPECT_EQ(reread, saved);
    EXPECT_EQ(Kept(again.scene()), before);

    // The piles put their saved packs back a pack at a time.
    for (int i = 0; i < 3 * 60; ++i) again.Frame();
    EXPECT_EQ(PacksOnPiles(again.scene()), packsBefore);
}

}  // namespace
