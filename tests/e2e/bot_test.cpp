// The bot's own judgement on the cafe scene: it keeps out of zones that would act on it, it
// makes only the blanks customers want, its summary gives numbers, and saved figures at the
// edge of the 32-bit range do not turn its sums around.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "app/cafe_bot.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/minigames/ingredient_drop.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/output_table_work_space.hpp"
#include "game/stations/trash_can.hpp"
#include "game/stations/work_space_collision.hpp"
#include "tests/e2e/cafe_run.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using cafe::app::BotFigure;
using cafe::app::BotWalker;
using cafe::app::CafeBot;
using cafe::app::FloorArea;
using cafe_test::CafeRun;
using Job = CafeBot::Job;

// A leg of the path passes through the area (sampled every few centimetres).
bool PathEnters(const std::vector<engine::Vector3>& corners, const FloorArea& area, float margin) {
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k <= 100; ++k) {
            const engine::Vector3 p = glm::mix(corners[i], corners[i + 1], k / 100.0f);
            if (area.Contains(p, margin)) return true;
        }
    return false;
}

TEST(BotWalker, GoesRoundAnAreaOnTheWayAndLeavesOthersAlone) {
    // The cafe's floor, for the navigation mesh the detour corners must lie on.
    CafeRun run(std::make_unique<engine::MemoryStore>());
    const float body = 0.4f;
    const FloorArea inTheWay{5.4f, 5.6f, 6.6f, 6.8f};  // the prep table's cutting zone
    const FloorArea aside{-3.0f, -6.0f, -2.0f, -5.0f};
    struct Case {
        const char* what;
        std::vector<engine::Vector3> path;
        std::vector<FloorArea> avoid;
        bool detours;
    };
    const std::vector<Case> cases = {
        {"straight through the zone", {{0, 0, 3.9f}, {8, 0, 7.5f}}, {inTheWay}, true},
        {"through it, a corner before", {{0, 0, 3.9f}, {4, 0, 5}, {8, 0, 6.5f}}, {inTheWay}, true},
        {"nowhere near", {{0, 0, 3.9f}, {8, 0, 3.9f}}, {inTheWay, aside}, false},
        {"ending in the zone (it is the goal)", {{0, 0, 3.9f}, {6, 0, 6.2f}}, {inTheWay}, false},
        {"nothing to avoid", {{0, 0, 3.9f}, {8, 0, 7.5f}}, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<engine::Vector3> corners = c.path;
        BotWalker::Detour(corners, c.avoid, body);
        EXPECT_EQ(corners.size() > c.path.size(), c.detours) << c.what;
        EXPECT_EQ(corners.front(), c.path.front()) << c.what;
        EXPECT_EQ(corners.back(), c.path.back()) << c.what;
        if (c.detours) {
            EXPECT_FALSE(PathEnters(corners, inTheWay, body)) << c.what;
        }
    }
}

long long Seconds(const std::vector<BotFigure>& report, const std::string& job) {
    for (const BotFigure& f : report)
        if (f.name == "seconds") return f.value.value(job, 0LL);
    return -1;
}

long long Figure(const std::vector<BotFigure>& report, const std::string& name) {
    for (const BotFigure& f : report)
        if (f.name == name && f.value.is_number_integer()) return f.value.get<long long>();
    return -1;
}

TEST(CafeBot, MakesTheBlanksCustomersWantAndNoTower) {
    CafeRun run(std::make_unique<engine::MemoryStore>());
    CafeBot bot;
    bot.Begin(run.engine());
    long long paid = 0;
    const auto id = cafe::Client::manageClientAction.Subscribe([&paid] { ++paid; });
    int mostOnTable = 0;
    for (int frame = 0; frame < 30 * 60 * 60; ++frame) {
        bot.BeforeFrame(run.engine());
        run.engine().Frame();
        for (cafe::BlankTable* t : run.scene().FindObjectsOfType<cafe::BlankTable>())
            mostOnTable = std::max(mostOnTable, t->GetBlanksCount());
    }
    cafe::Client::manageClientAction.Unsubscribe(id);
    const auto report = bot.Report();
    const long long games = Figure(report, "cut_games");
    // A blank is made for a customer (and a couple kept ready), not on every walk past.
    EXPECT_LE(mostOnTable, 3);
    ASSERT_GT(paid, 20);
    EXPECT_LE(games, paid + 6) << "blanks made beyond the meals sold";
    // Time at the cutting board is the cutting job's: a game takes several seconds.
    EXPECT_GE(Seconds(report, "cut"), 3 * games);
}

TEST(CafeBot, TakesTheMealsWaitingOnTheOvenBeforeCuttingMore) {
    cafe_test::ScratchFolder folder("cafe-bot");
    const auto save = folder / "save.db";
    {
        // Far enough for the oven to be bought and the kitchen to run.
        CafeRun run(std::make_unique<engine::SqliteStore>(save));
        CafeBot bot;
        bot.Begin(run.engine());
        for (int frame = 0; frame < 4 * 60 * 60; ++frame) {
            bot.BeforeFrame(run.engine());
            run.engine().Frame();
        }
    }
    {
        // Three meals left on the oven's output, as a cook would leave them.
        engine::SqliteStore disk(save);
        int keys = 0;
        for (const engine::StoreEntry& e : disk.Entries())
            if (e.key.size() > 20 && e.key.find("_mealsOnFurnaceCount") != std::string::npos) {
                disk.SetInt(e.key, 3);
                ++keys;
            }
        ASSERT_EQ(keys, 1);
    }
    CafeRun run(std::make_unique<engine::SqliteStore>(save));
    const auto ovens = run.scene().FindObjectsOfType<cafe::Furnace>();
    ASSERT_EQ(ovens.size(), 1u);
    const cafe::Furnace& oven = *ovens.front();
    ASSERT_EQ(oven.GetMealsCount(), 3);
    CafeBot bot;
    bot.Begin(run.engine());
    bool wentForThem = false;
    for (int frame = 0; frame < 60 * 60 && oven.GetMealsCount() > 0; ++frame) {
        bot.BeforeFrame(run.engine());
        run.engine().Frame();
        wentForThem = wentForThem || bot.job() == Job::TakeMeals;
    }
    EXPECT_EQ(oven.GetMealsCount(), 0) << "the meals on the oven were left there";
    EXPECT_TRUE(wentForThem);
    EXPECT_EQ(Figure(bot.Report(), "cut_games"), 0) << "blanks were cut while meals stood ready";
}

TEST(CafeBot, SummaryGivesNumbersAsNumbers) {
    CafeRun run(std::make_unique<engine::MemoryStore>());
    CafeBot bot;
    bot.Begin(run.engine());
    for (int frame = 0; frame < 60; ++frame) {
        bot.BeforeFrame(run.engine());
        run.engine().Frame();
    }
    std::map<std::string, BotFigure> byName;
    for (const BotFigure& f : bot.Report()) byName.emplace(f.name, f);
    for (const char* number : {"bought", "cut_games", "sweeps", "taps"}) {
        ASSERT_TRUE(byName.count(number)) << number;
        EXPECT_TRUE(byName.at(number).value.is_number_integer()) << number;
        EXPECT_EQ(byName.at(number).text, byName.at(number).value.dump()) << number;
    }
    ASSERT_TRUE(byName.count("seconds"));
    const BotFigure& seconds = byName.at("seconds");
    ASSERT_TRUE(seconds.value.is_object());
    EXPECT_FALSE(seconds.value.empty());
    for (const auto& [job, value] : seconds.value.items())
        EXPECT_TRUE(value.is_number_integer()) << job;
    EXPECT_NE(seconds.text.find("="), std::string::npos) << seconds.text;
    EXPECT_TRUE(byName.at("job").value.is_string());
}

// A save whose figures sit at the top of the range: the storage room priced at `price`, the
// starting cash already picked up, `coins` in the wallet and the till's pile holding five packs
// and `buffer` beyond them.
std::unique_ptr<engine::Store> SaveAtTheEdge(int price, int coins, int buffer) {
    auto store = std::make_unique<engine::MemoryStore>();
    store->SetInt(cafe::SavedKeys::FirstMoneyPick, 1);
    store->SetInt(cafe::SavedKeys::Coins, coins);
    store->SetInt(cafe::SavedKeys::Building(0), 0);
    store->SetInt(cafe::SavedKeys::BuildingCost(0), price);
    const std::string pile = std::to_string(cafe::CashHolder::StableFileNumber("tillCash/pile"));
    store->SetInt(cafe::SavedKeys::CashCount(pile), buffer > 0 ? 5 : 0);
    store->SetInt(cafe::SavedKeys::CashBuffer(pile), buffer);
    return store;
}

TEST(CafeBot, SavedFiguresAtTheTopOfTheRangeKeepItsSumsRight) {
    struct Case {
        const char* what;
        int price, coins, buffer;
        Job never;     // a job the sums must not lead to
        Job expected;  // the job it turns to within the first seconds, or Count for none
    };
    const std::vector<Case> cases = {
        {"a price it cannot pay", INT_MAX, 100, 0, Job::Buy, Job::Count},
        {"a price below zero", INT_MIN, 100, 0, Job::Count, Job::Count},
        {"a pile too large to add up in 32 bits", INT_MAX, 100, INT_MAX, Job::Buy, Job::Collect},
        {"a pile that makes up the price", INT_MAX - 100, INT_MAX - 200, INT_MAX - 50, Job::Count,
         Job::Collect},
    };
    for (const Case& c : cases) {
        CafeRun run(SaveAtTheEdge(c.price, c.coins, c.buffer));
        CafeBot bot;
        bot.Begin(run.engine());
        bool sawNever = false, sawExpected = false;
        for (int frame = 0; frame < 5 * 60; ++frame) {
            bot.BeforeFrame(run.engine());
            run.engine().Frame();
            sawNever = sawNever || bot.job() == c.never;
            sawExpected = sawExpected || bot.job() == c.expected;
        }
        if (c.never != Job::Count) {
            EXPECT_FALSE(sawNever) << c.what << ": " << CafeBot::Name(c.never);
        }
        if (c.expected != Job::Count) {
            EXPECT_TRUE(sawExpected) << c.what << ": " << CafeBot::Name(c.expected);
        }
    }
}

}  // namespace
