// Cashier: once hired it stands in its till's zone and customers pay there without the player;
// its saved profit multiplier reaches the till's cash pile at its first activation, a profit
// level replaces it (and is saved), and it never shows the speed-up offer.
#include "game/workers/cashier.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/gameobject.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/food.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/output_table_work_space.hpp"
#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

// Tests write this key directly before loading, and SavedProfit checks that it equals the
// cashier's own ProfitKey().
constexpr const char* kKey = "Cashier_profit_Bonus";

class Cashiers : public WorkerScene {
  protected:
    Cashiers() {
        // The one-off camera show at the first customer has been seen already.
        store.SetInt(SavedKeys::ClientPointed, 1);
        // The notification is static and counts payments from here on, whichever customer makes
        // them. The handler holds `this`, so it has to be removed before the fixture goes, as the
        // destructor does.
        paid = Client::manageClientAction.Subscribe([this] { ++payments; });
    }
    ~Cashiers() override { Client::manageClientAction.Unsubscribe(paid); }

    Cashier& TheCashier() { return Get<Cashier>("cashier"); }
    CashHolder& Pile() { return Get<CashHolder>("cash1/pile"); }
    // The cashier is in the scene from the start but inactive, and hiring is its first activation.
    void Hire() { Find("cashier")->SetActive(true); }

    // A customer of order line 0 on its way, with a meal worth 10 waiting on its shelf.
    Ref<Client> CustomerComes() {
        // The meal's cost is fixed at 10 so that tests can foretell the payment. EXPECT is used
        // because ASSERT cannot return from a function that yields a value, and a failed spawn
        // gives back an empty Ref.
        IngredientBox& shelf = Get<IngredientBox>("shelf0");
        EXPECT_TRUE(shelf.AddIng());
        if (!shelf.heldIng.empty()) shelf.heldIng.back()->GetComponent<FoodManager>()->cost = 10;
        GameObject* customer = Get<ClientLine>("line").NewClient(0);
        EXPECT_NE(customer, nullptr);
        return customer ? customer->GetComponent<Client>() : nullptr;
    }
    // A payment is announced before its packs are all laid, so the amount is compared only once
    // the filling has ended and the pile holds money. A wrong sum returns false, as does running
    // out of the 60 s.
    bool PaidInto(int money) {
        return RunUntil([&] { return payments > 0 && !Pile().placing && Pile().HeldMoney() > 0; },
                        60) &&
               Pile().HeldMoney() == money;
    }

    int payments = 0;
    Notification::Id paid = 0;
};

TEST_F(Cashiers, CustomersPayAtTheTillWithTheCashierAndNoPlayer) {
    Load("cashier");
    Ref<Client> customer = CustomerComes();
    ASSERT_TRUE(RunUntil(
        [&] {
            // Queue 4 is the paying line of the first hall. The speed check waits until the
            // customer has stopped there, and the Ref is tested first because the customer may be
            // gone.
            return customer && customer->queryId == 4 && customer->agent &&
                   Magnitude(customer->agent->velocity()) <= Client::kSettledSpeed;
        },
        40))
        << "the customer queues to pay";
    // Three seconds without a payment show that the later one is due to the cashier and not just
    // to time passing.
    engine.RunSeconds(3);
    ASSERT_EQ(payments, 0) << "nobody at the till: the pay point stays closed";

    Hire();
    ASSERT_TRUE(PaidInto(10)) << Pile().HeldMoney();
    EXPECT_EQ(Find("cashier")->layer(), 0) << "the till's zone has taken the cashier in";
    EXPECT_TRUE(Get<OutputTableWorkSpace>("till1").cashierIsIn);
    EXPECT_TRUE(Find("till1/payPoint")->activeSelf());
}

struct SavedCase {
    const char* name;
    std::function<void(MemoryStore&)> save;
    float multiplier;  // the pile's after the first activation
};
// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

// A saved value as `cafe keys` shows it: its type and text ("" when absent).
std::string Shown(const std::optional<StoreValue>& value) {
    // The type is part of the text, so an integer 2 rewritten as a float 2 would count as a
    // change.
    return value ? std::string(StoreTypeName(*value)) + " " + StoreValueText(*value) : "";
}

class SavedProfit : public Cashiers, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedProfit, ReachesThePileAtTheFirstActivation) {
    // The save comes before loading and hiring, as on a start with an older save. Until the hire
    // the pile must keep its neutral 1.
    GetParam().save(store);
    const std::string before = Shown(store.Read(kKey));
    Load("cashier");
    EXPECT_EQ(TheCashier().ProfitKey(), kKey);
    EXPECT_EQ(Pile().profitBonus, 1.0f);
    Hire();
    EXPECT_EQ(TheCashier().cashHolder.get(), &Pile());
    EXPECT_EQ(Pile().profitBonus, GetParam().multiplier);
    EXPECT_EQ(Shown(store.Read(kKey)), before) << "reading never rewrites the saved value";
}

// A stored integer is accepted as a number, so 2 gives 2.0. Text, zero, a negative value, NaN and
// an absent key all fall back to 1, which leaves payments unchanged, and the stored value stays as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Saves, SavedProfit,
    ::testing::Values(
        SavedCase{"OneAndAHalf", [](MemoryStore& s) { s.SetFloat(kKey, 1.5f); }, 1.5f},
        SavedCase{"Absent", [](MemoryStore&) {}, 1.0f},
        SavedCase{"AnInteger", [](MemoryStore& s) { s.SetInt(kKey, 2); }, 2.0f},
        SavedCase{"Text", [](MemoryStore& s) { s.SetString(kKey, "lots"); }, 1.0f},
        SavedCase{"Negative", [](MemoryStore& s) { s.SetFloat(kKey, -1.5f); }, 1.0f},
        SavedCase{"Zero", [](MemoryStore& s) { s.SetFloat(kKey, 0.0f); }, 1.0f},
        SavedCase{"NotANumber", [](MemoryStore& s) { s.SetFloat(kKey, std::nanf("")); }, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cashiers, AProfitLevelReplacesTheMultiplierAndRaisesThePayment) {
    store.SetFloat(kKey, 1.5f);
    Load("cashier");
    Hire();
    ASSERT_EQ(Pile().profitBonus, 1.5f);
    TheCashier().UpgradeProfit(2.0f);
    EXPECT_EQ(Pile().profitBonus, 2.0f) << "a replacement, not 1.5 x 2";
    EXPECT_EQ(store.GetFloat(kKey), 2.0f);
    CustomerComes();
    // The meal worth 10 is paid as 10 x 2 = 20. A level multiplied onto the old bonus would have
    // given 30.
    EXPECT_TRUE(PaidInto(20)) << Pile().HeldMoney();

    // A broken level changes nothing.
    TheCashier().UpgradeProfit(-1.0f);
    // The refused level must leave both the pile and the save alone, or the next start would bring
    // it back.
    EXPECT_EQ(Pile().profitBonus, 2.0f);
    EXPECT_EQ(store.GetFloat(kKey), 2.0f);
}

TEST_F(Cashiers, ALevelGrantedBeforeTheFirstActivationStillFindsThePile) {
    Load("cashier");
    // The cashier has not been active yet, so UpgradeProfit has to find the pile by itself. The
    // hire then applies the saved 1.25 again as a replacement, not 1.25 x 1.25.
    TheCashier().UpgradeProfit(1.25f);
    EXPECT_EQ(Pile().profitBonus, 1.25f);
    Hire();
    EXPECT_EQ(Pile().profitBonus, 1.25f);
}

TEST_F(Cashiers, NeverShowsTheSpeedUpOffer) {
    Load("cashier");
    Hire();
    // Without a button the checks below would pass for the wrong reason, so its presence is
    // asserted first.
    ASSERT_TRUE(TheCashier().speedUpButton) << "it has a button and short waits";
    engine.RunSeconds(10);
    EXPECT_FALSE(Worker::isShowingButton);
    EXPECT_FALSE(TheCashier().IsOffering());
    EXPECT_FALSE(Find("button")->activeSelf());
    // No running routine means that no wait for an offer is pending either, beyond the 10 s
    // watched here.
    EXPECT_EQ(TheCashier().runningRoutines(), 0);
}

}  // namespace
