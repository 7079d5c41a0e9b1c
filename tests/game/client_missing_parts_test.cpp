// A customer line whose scene lacks a part a customer needs (its order line's meal shelf, the
// table manager): the customer waits where it stands, as it would for an empty shelf or a full
// dining room, never pays or leaves, and the missing part is named once on the console. An order
// line whose meal count goes beyond what a customer can carry has it order what it can carry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "tests/game/customer_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::customertest::CustomerScene;

namespace {

struct MissingCase {
    const char* name;
    const char* line;  // what the console names
    bool ordered;      // whether the customer has taken its meal and reached the till
};

class MissingPart : public CustomerScene, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPart, CustomerWaitsAndTheConsoleNamesThePartOnce) {
    Load();
    const std::string which = GetParam().name;
    if (which == "MealShelf") Line().mealsBox[0] = nullptr;
    if (which == "TableManager") Line().dtm = nullptr;
    Stock(0, 1);
    Attend(0);
    int payments = 0;
    const auto paid = Client::manageClientAction.Subscribe([&] { ++payments; });
    Log::ClearRecent();
    Ref<Client> c = &Spawn(0);
    Run(40);
    Client::manageClientAction.Unsubscribe(paid);

    ASSERT_TRUE(c) << "it left";
    EXPECT_TRUE(c->menuChecked);
    EXPECT_EQ(c->isKassa, GetParam().ordered);
    EXPECT_EQ(c->queryId, GetParam().ordered ? 4 : 0);
    EXPECT_EQ(c->pcOb->count(), GetParam().ordered ? 1 : 0);
    EXPECT_EQ(payments, 0);
    EXPECT_EQ(Pile(0).HeldMoney(), 0);
    int reports = 0;
    for (const auto& line : Log::Recent())
        if (line.find(GetParam().line) != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(Parts, MissingPart,
                         ::testing::Values(MissingCase{"MealShelf", "mealsBox[0]", false},
                                           MissingCase{"TableManager", "table manager", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class TooLargeOrders : public CustomerScene {};

TEST_F(TooLargeOrders, OrderIsCutToWhatTheCarriedStackHolds) {
    Load();
    Line().mealMaxCount = 12;
    Ref<Client> c = &Spawn(0);
    c->pcOb->maxCountObjects = 3;
    std::set<int> seen;
    for (int draw = 0; draw < 200; ++draw) {
        c->orderCount.clear();
        c->ChooseMeal();
        seen.insert(c->orderCount[0]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(TooLargeOrders, CustomerWantingMoreThanItCanCarryTakesWhatItHoldsAndGoesToPay) {
    Load();
    Shelf(0).maxIngCount = 3;
    Stock(0, 3);
    Ref<Client> c = &Spawn(0);
    c->maxMealCount = 40;
    c->pcOb->maxCountObjects = 3;
    ASSERT_TRUE(RunUntil([&] { return c->menuChecked; }, 20));
    const int wanted = c->orderCount[0];
    EXPECT_LE(wanted, 3);
    ASSERT_TRUE(RunUntil([&] { return c->queryId == 4; }, 30)) << "stuck at the shelf";
    EXPECT_EQ(c->pcOb->count(), wanted);
    EXPECT_EQ(Shelf(0).GetInredientsCount(), 3 - wanted);
}

}  // namespace
