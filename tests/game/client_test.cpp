// Walk-in customers: an order line's customer orders that line's dish, takes its meals from that
// line's shelf, pays the sum of what it carries into its hall's pile at an attended till with a
// free table, eats its items one by one and walks out; it waits (never leaves unpaid) for meals,
// a table and the till; the pay point opens for the next customer a second after a payment.
#include "game/customers/client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "game/minigames/bottle_placer.hpp"
#include "tests/game/customer_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::customertest::CustomerScene;

namespace {

// The scene is loaded in the constructor, so a test body and the constructor of a derived fixture
// both start with the order lines, shelves and tills in place and can alter them before the first
// customer is spawned.
class Customers : public CustomerScene {
  protected:
    Customers() { Load(); }

    // Compares addresses, so it finds this very customer and not one that merely looks alike. The
    // list is dereferenced unchecked: `q` must be a queue the line has, 0 to 3 for ordering and 4
    // or 5 for paying in these tests.
    bool InQueue(int q, const Client& c) {
        const auto* list = Line().Queue(q);
        for (const auto& r : *list)
            if (r.get() == &c) return true;
        return false;
    }
    // The customer has ordered, taken what it wanted and stands in its paying line.
    bool QueuingToPay(const Client& c) { return c.queryId >= 4 && InQueue(c.queryId, c); }
};

// ---- the road of one order, per order line ---------------------------------------------------

struct LineCase {
    // The order line doubles as the shelf index and goes into the test's name, so it must differ
    // between cases.
    int line;
    Food::blankOrMealName dish;
    const char* sprite;
    int payingLine, hall;
    bool pastaTable;
};

// The fixture is already a gtest Test through CustomerScene, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class EveryOrderLine : public Customers, public ::testing::WithParamInterface<LineCase> {};

TEST_P(EveryOrderLine, CustomerOrdersItsLinesDishPaysItsHallAndSitsInItsHall) {
    const LineCase& p = GetParam();
    // Three meals for a customer that wants one: the two left over later show that it took neither
    // none nor all.
    Stock(p.line, 3);
    Attend(p.hall);
    Client& c = Spawn(p.line);
    // The Ref turns false once the customer is destroyed, which is how the end of the visit is
    // detected. The plain reference `c` must not be used after that.
    Ref<Client> client = &c;

    ASSERT_TRUE(RunUntil([&] { return client->menuChecked; }, 20));
    ASSERT_EQ(client->order.size(), 1u);
    EXPECT_EQ(client->order[0], p.dish);
    EXPECT_EQ(client->BubbleSprite(), p.sprite);
    EXPECT_EQ(client->BubbleLabel(), "x1");

    ASSERT_TRUE(RunUntil([&] { return QueuingToPay(*client); }, 10));
    EXPECT_EQ(client->queryId, p.payingLine);
    EXPECT_EQ(Shelf(p.line).GetInredientsCount(), 2) << "one meal from its own line's shelf";
    // Only this line's shelf was stocked, so the other three must still be empty.
    for (int other = 0; other < 4; ++other) {
        if (other != p.line) {
            EXPECT_EQ(Shelf(other).GetInredientsCount(), 0);
        }
    }
    EXPECT_EQ(client->pcOb->count(), 1);
    EXPECT_EQ(client->BubbleSprite(), "till");
    EXPECT_EQ(client->BubbleLabel(), "");

    // The pointer is tested first because it is null until a table is chosen. Choosing and
    // reserving are separate steps, and `isPlased` turns true only with the second.
    ASSERT_TRUE(
        RunUntil([&] { return client->selectedTable && client->selectedTable->isPlased; }, 20));
    EXPECT_EQ(client->selectedTable->pastaHall, p.pastaTable);
    // The amount alone is not enough: `placing` must also be over, so that the pile is compared
    // when the payment has been laid down completely.
    ASSERT_TRUE(
        RunUntil([&] { return Pile(p.hall).HeldMoney() == 10 && !Pile(p.hall).placing; }, 5));
    EXPECT_EQ(Pile(1 - p.hall).HeldMoney(), 0);
    EXPECT_FALSE(InQueue(p.payingLine, *client)) << "a paying customer leaves its queue";

    // The table is kept in a Ref of its own, since it can no longer be reached through the
    // customer once that has left.
    Ref<DinnerTable> table = client->selectedTable;
    ASSERT_TRUE(RunUntil([&] { return !client; }, 60)) << "the customer eats and walks out";
    EXPECT_FALSE(table->isPlased) << "the table is free again";
    // Checked again after the customer is gone: an amount of 10 still means that it paid once and
    // took nothing back.
    EXPECT_EQ(Pile(p.hall).HeldMoney(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EveryOrderLine,
    ::testing::Values(
        LineCase{0, Food::blankOrMealName::Pizza_Margaritta, "pizza_margaritta", 4, 0, false},
        LineCase{1, Food::blankOrMealName::Pizza_Proshutto, "pizza_proshutto", 4, 0, false},
        LineCase{2, Food::blankOrMealName::Pasta_1, "pasta_1", 5, 1, true},
        LineCase{3, Food::blankOrMealName::Pasta_2, "pasta_2", 5, 1, true}),
    [](const auto& info) { return "Line" + std::to_string(info.param.line); });

// ---- what a customer orders ------------------------------------------------------------------

struct CountCase {
    // The largest count is one less than this, so 4 gives 1 to 3. A value of 1 would leave nothing
    // to draw, and the customer is still expected to want one meal.
    int mealMaxCount;
    std::set<int> counts;  // every count that must turn up, and nothing else
};

class MealCounts : public Customers, public ::testing::WithParamInterface<CountCase> {};

// The bound is set on the line before spawning because the customer has it in its own
// `maxMealCount` as soon as it is spawned; a later change to the line would come too late for this
// check.
TEST_P(MealCounts, LinesMealMaxCountIsAnExclusiveBoundOfTheMealsWanted) {
    Line().mealMaxCount = GetParam().mealMaxCount;
    Client& c = Spawn(1);
    EXPECT_EQ(c.maxMealCount, GetParam().mealMaxCount);
    std::set<int> seen;
    // With at most three possible counts, 200 draws make it practically impossible for an evenly
    // drawn count not to turn up.
    for (int draw = 0; draw < 200; ++draw) {
        // Ordering appends to both lists, so they are emptied before each draw; otherwise index 0
        // would go on showing the first draw.
        c.order.clear();
        c.orderCount.clear();
        c.ChooseMeal();
        ASSERT_EQ(c.orderCount.size(), 1u);
        seen.insert(c.orderCount[0]);
        EXPECT_EQ(c.BubbleLabel(), "x" + std::to_string(c.orderCount[0]));
    }
    // Comparing whole sets fails in both directions: for a bound of 4, a missing 3 is an error,
    // and so is a drawn 0 or 4.
    EXPECT_EQ(seen, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(Bounds, MealCounts,
                         ::testing::Values(CountCase{1, {1}}, CountCase{2, {1}},
                                           CountCase{3, {1, 2}}, CountCase{4, {1, 2, 3}}),
                         [](const auto& info) {
                             return "MealMaxCount" + std::to_string(info.param.mealMaxCount);
                         });

// The menu is emptied after the spawn but before the customer reaches the order point.
// `menuChecked` stays false in this case, so the test waits for the order list to grow instead.
TEST_F(Customers, EmptyMenuAtTheOrderPointShowsAMargarittaOrderAndTakesNothing) {
    Stock(0, 2);
    Client& c = Spawn(0);
    Ref<Client> client = &c;
    TheMenu().menu.clear();
    ASSERT_TRUE(RunUntil([&] { return client->order.size() == 1; }, 20));
    EXPECT_TRUE(client->BubbleShown());
    EXPECT_EQ(client->order[0], Food::blankOrMealName::Pizza_Margaritta);
    EXPECT_TRUE(client->orderCount[0] == 1 || client->orderCount[0] == 2);
    EXPECT_EQ(client->BubbleLabel(), "x" + std::to_string(client->orderCount[0]));
    EXPECT_EQ(client->BubbleSprite(), "pizza_margaritta");
    EXPECT_FALSE(client->menuChecked);

    // Each further contact with the order point orders again; nothing is ever taken.
    auto* point = OrderPoint(0).GetComponent<BoxCollider>();
    // Switching the collider off and on makes a new contact with a customer that has not moved.
    // The short run in between lets the simulation notice that the old contact has ended.
    point->set_enabled(false);
    Run(0.2);
    point->set_enabled(true);
    // Three seconds of unbroken contact may add just one order, which makes two in total; ordering
    // at every frame would give many more.
    Run(3);
    EXPECT_EQ(client->order.size(), 2u);
    EXPECT_EQ(Shelf(0).GetInredientsCount(), 2);
    EXPECT_EQ(client->pcOb->count(), 0);
    EXPECT_TRUE(InQueue(0, *client));
}

// The two checks lie on either side of the three seconds. At 2.9 s all four looks still exist,
// three of them merely hidden; at 3.1 s the references to those three read as null and one is
// left.
TEST_F(Customers, OneLookStaysAndTheOthersGoThreeSecondsLater) {
    Client& c = Spawn(0);
    int active = 0;
    for (const auto& v : c.variants)
        if (v && v->activeSelf()) ++active;
    EXPECT_EQ(active, 1);
    Run(2.9);
    int left = 0;
    for (const auto& v : c.variants)
        if (v) ++left;
    EXPECT_EQ(left, 4);
    Run(0.2);
    left = 0;
    for (const auto& v : c.variants)
        if (v) ++left;
    EXPECT_EQ(left, 1);
}

// ---- the order bubble ------------------------------------------------------------------------

TEST_F(Customers, CustomerSettledAtTheHeadShowsNoBubbleUntilItTouchesTheOrderPoint) {
    Stock(0, 1);
    auto* point = OrderPoint(0).GetComponent<BoxCollider>();
    // Disabled before the spawn, so the customer can walk up to the head of the line without ever
    // touching it.
    point->set_enabled(false);
    Client& c = Spawn(0);
    Ref<Client> client = &c;
    // The time condition keeps a customer that has not yet set off from counting as one that has
    // settled.
    ASSERT_TRUE(RunUntil([&] { return Now() > 2 && Standing(*client); }, 20));
    Run(3);
    ASSERT_TRUE(client);
    EXPECT_LT(FlatDistance(client->transform().position(), Find("head0")->transform().position()),
              0.2f);
    EXPECT_FALSE(client->BubbleShown());
    EXPECT_FALSE(client->menuChecked);

    // The order point comes back around a customer already standing in it: that is a contact.
    point->set_enabled(true);
    ASSERT_TRUE(RunUntil([&] { return client->menuChecked; }, 0.1));
    const double contact = Now();
    Run(0.7);
    EXPECT_FALSE(client->BubbleShown()) << "shown 0.8 s after the order";
    // The result is not needed: if the bubble never comes, the clock stands at about 1.2 s after
    // the contact and the next check fails.
    RunUntil([&] { return client->BubbleShown(); }, 0.5);
    EXPECT_NEAR(Now() - contact, 0.8, 0.05);
    EXPECT_EQ(client->BubbleLabel(), "x1");
}

TEST_F(Customers, CustomerWalkingIntoTheOrderPointShowsItsOrderWithinTheNextSecond) {
    Stock(0, 1);
    Client& c = Spawn(0);
    Ref<Client> client = &c;
    ASSERT_TRUE(RunUntil([&] { return client->menuChecked; }, 20));
    EXPECT_FALSE(client->BubbleShown());
    // The 0.8 s delay of the bubble plus a small margin for the length of a frame.
    Run(0.85);
    EXPECT_TRUE(client->BubbleShown());
    EXPECT_EQ(client->BubbleSprite(), "pizza_margaritta");
}

// With the order point disabled the customer stays unserved for as long as the test wants. The
// waits of 8.9 s and then 5.5 s reach 14.4 s together, just past the latest moment allowed for the
// first sigh.
TEST_F(Customers, UnservedCustomerSighsAfterNineToFourteenSecondsUntilItOrders) {
    auto* point = OrderPoint(0).GetComponent<BoxCollider>();
    point->set_enabled(false);
    Client& c = Spawn(0);
    Ref<Client> client = &c;
    ASSERT_TRUE(RunUntil([&] { return Now() > 1 && Standing(*client); }, 20));
    const double settled = Now();
    Ref<ParticleEffect> sad = client->sadEffect;
    ASSERT_TRUE(sad);
    EXPECT_FALSE(RunUntil([&] { return sad->isPlaying(); }, 8.9));
    ASSERT_TRUE(RunUntil([&] { return sad->isPlaying(); }, 5.5));
    EXPECT_GE(Now() - settled, 9.0);
    EXPECT_LE(Now() - settled, 14.2);
    // It goes on sighing every 5 to 9 s while unserved.
    Run(1);
    // The second run before this keeps the first effect from being taken for the next sigh while
    // it still plays; nine seconds is the longest gap expected.
    ASSERT_TRUE(RunUntil([&] { return sad->isPlaying(); }, 9));

    point->set_enabled(true);
    ASSERT_TRUE(RunUntil([&] { return client->menuChecked; }, 0.2));
    Run(1);
    // The customer is tested before its effect is read, so the check stays valid should it leave
    // within these 20 s.
    EXPECT_FALSE(RunUntil([&] { return client && sad->isPlaying(); }, 20))
        << "no sighs once served";
}

// ---- paying ----------------------------------------------------------------------------------

// A bottle stand that always has a bottle of water for the customer (the real stand is stocked
// by its mini-game).
class StockedStand : public BottlePlacer {
  public:
    // Each call makes a new bottle at the stand and never returns null, so a customer can't find
    // this stand empty. `bottleTemplate` is dereferenced unchecked and must be set before the
    // first call.
    engine::GameObject* GetBottle() override {
        ++handedOut;
        GameObject& bottle = Instantiate(*bottleTemplate, transform().position(), Identity());
        return &bottle;
    }
    Ref<GameObject> bottleTemplate;
    // Counts calls, so a test can tell a single bottle from several and see that none was asked
    // for.
    int handedOut = 0;
};

class Paying : public Customers {
  protected:
    // Records the game time of every payment.
    Paying() {
        subscription = Client::manageClientAction.Subscribe([this] { payments.push_back(Now()); });
    }
    // The event is static and outlives the fixture. Without this, a payment in a later test would
    // call a lambda holding a destroyed `this`.
    ~Paying() override { Client::manageClientAction.Unsubscribe(subscription); }

    // Two customers of order line 0 queued to pay at the first hall's unattended till, the
    // second standing 1.5 behind the head.
    std::pair<Ref<Client>, Ref<Client>> TwoQueuedToPay() {
        Stock(0, 2);
        Ref<Client> first = &Spawn(0);
        Ref<Client> second = &Spawn(0);
        // Queue membership alone may hold while a customer is still walking, hence the wait for
        // both to stand. EXPECT is used because gtest's ASSERT macros can't appear in a function
        // that returns a value.
        EXPECT_TRUE(RunUntil(
            [&] { return Line().QueueCount(4) == 2 && Standing(*second) && Standing(*first); },
            40));
        return {first, second};
    }

    // The spot is placed relative to the stand: 1.5 in front of z = -2 puts it at z = -0.5, where
    // the customer is expected to stop.
    StockedStand& ActiveStand() {
        GameObject& o = scene().Create("Stand");
        o.transform().set_position({0, 0, -2});
        GameObject& spot = scene().Create("Spot", &o.transform());
        spot.transform().set_localPosition({0, 0, 1.5f});
        auto& stand = o.AddComponent<StockedStand>();
        stand.playerTarget = &spot.transform();
        stand.bottleTemplate = &files.Template(scene(), "Bottle");
        // Replaces the whole list, so this stand is the only one customers can be sent to. Call it
        // before a customer has paid.
        Line().vendor = {&stand};
        return stand;
    }

    engine::Notification::Id subscription = 0;
    // The length gives the number of payments, the entries their game times, against which later
    // events are measured.
    std::vector<double> payments;
};

TEST_F(Paying, TwoMealsOfTenPayTwentyAndTheBottleComesAfterThePayment) {
    Stock(0, 2, 10);
    StockedStand& stand = ActiveStand();
    Attend(0);
    Ref<Client> c = &Spawn(0);
    c->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return c->menuChecked; }, 20));
    // Overwrites the count drawn when ordering. It has to come after `menuChecked`, or the draw
    // would replace it, and before the customer has taken its meals.
    c->orderCount[0] = 2;

    double bottleAt = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Two meals and the bottle make three items, so the first frame with a count of 3 is
            // the moment the bottle arrives.
            if (bottleAt < 0 && c->pcOb->count() == 3) bottleAt = Now();
            return c->bottlePicked;
        },
        40));
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_GT(bottleAt, payments[0]) << "the bottle is fetched after paying";
    EXPECT_EQ(stand.handedOut, 1);
    EXPECT_LT(FlatDistance(c->transform().position(), stand.playerTarget->position()), 0.6f);
    ASSERT_TRUE(RunUntil([&] { return !Pile(0).placing && Pile(0).HeldMoney() > 0; }, 5));
    EXPECT_EQ(Pile(0).HeldMoney(), 20) << "the bottle is not part of the payment";
    ASSERT_TRUE(RunUntil([&] { return !c; }, 60));
    EXPECT_EQ(Pile(0).HeldMoney(), 20);
}

TEST_F(Paying, EatingThreeItemsTakesHalfASecondEachThenTwoSecondsMore) {
    Stock(0, 2);
    ActiveStand();
    Attend(0);
    Ref<Client> c = &Spawn(0);
    c->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return c->menuChecked; }, 20));
    c->orderCount[0] = 2;
    // The clock for all later checks starts at the frame in which the eating animation is first
    // seen, not at the arrival at the table.
    ASSERT_TRUE(RunUntil([&] { return c->anim->GetBool("Eating"); }, 60));
    const double sat = Now();
    ASSERT_EQ(c->pcOb->count(), 3);
    EXPECT_FALSE(c->anim->GetBool("Holding"));
    EXPECT_LT(FlatDistance(c->transform().position(), c->selectedTable->transform().position()),
              1.5f)
        << "seated at its own table";
    Transform& holder = c->pcOb->transform();
    // Writes one digit per carried item, from the bottom up: "110" means that the top one has been
    // eaten. Eaten items are expected to be hidden and not removed, so all three children can
    // still be read at the end.
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += holder.child(i)->gameObject().activeSelf() ? '1' : '0';
        return s;
    };
    struct Moment {
        double after;
        const char* items;  // bottom to top
        bool eating;
    };
    // Three items at 0.5 s each end at 1.5 s, and two seconds more give 3.5 s. The samples lie
    // just before and after these changes, such as 1.45 and 1.55.
    const Moment moments[] = {{0.45, "111", true}, {0.55, "110", true}, {1.05, "100", true},
                              {1.45, "100", true}, {1.55, "000", true}, {3.45, "000", true},
                              {3.6, "000", false}};
    for (const Moment& m : moments) {
        // A condition that is never true simply runs the scene for the time left. Measuring from
        // `sat` keeps frame rounding from adding up over the samples.
        RunUntil([] { return false; }, sat + m.after - Now());
        EXPECT_EQ(shown(), m.items) << m.after << " s after sitting down";
        EXPECT_EQ(c->anim->GetBool("Eating"), m.eating) << m.after << " s after sitting down";
    }
    EXPECT_FALSE(c->selectedTable->isPlased) << "the table is free once the customer stands up";
}

// Both tables are reserved by hand first. The customer then touches the till but can choose no
// table, and must keep its place in the queue so that the one behind it does not move up.
TEST_F(Paying, WithNoFreeTableTheCustomerWaitsAtTheTillUnpaidAndTheLineWaitsBehindIt) {
    Table("tableA").Selected();
    Table("tableB").Selected();
    Ref<Client> first, second;
    std::tie(first, second) = TwoQueuedToPay();
    Attend(0);
    Run(20);
    ASSERT_TRUE(first && second) << "a customer left";
    EXPECT_TRUE(first->isKassa);
    EXPECT_EQ(first->selectedTable, nullptr);
    EXPECT_EQ(Pile(0).HeldMoney(), 0);
    EXPECT_TRUE(payments.empty());
    ASSERT_EQ(Line().QueueCount(4), 2);
    EXPECT_EQ(Line().clients5[0], first.get());
    EXPECT_LT(FlatDistance(second->transform().position(), Line().PlaceInQueue(4, 1)), 0.3f);

    Table("tableB").Deselected();
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 1));
    EXPECT_EQ(first->selectedTable, &Table("tableB"));
    EXPECT_TRUE(Table("tableB").isPlased);
    // The next one moves up and waits for a table in turn (the first is still on its way).
    Run(3);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isKassa);
    EXPECT_EQ(payments.size(), 1u);
    Table("tableA").Deselected();
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 2; }, 1));
    ASSERT_TRUE(RunUntil([&] { return !Pile(0).placing; }, 2));
    EXPECT_EQ(Pile(0).HeldMoney(), 20);
}

TEST_F(Paying, UnattendedTillMakesTheCustomerWaitAndItPaysOnceThePlayerComes) {
    Ref<Client> first, second;
    std::tie(first, second) = TwoQueuedToPay();
    Run(15);
    EXPECT_FALSE(first->isKassa) << "a closed pay point reports nobody";
    EXPECT_TRUE(payments.empty());

    // The player comes for a moment and goes: the customer has touched the till and chosen a
    // table, and waits for the player without reserving it.
    Attend(0);
    // The player leaves in the short time between the contact and the start of the payment. A
    // table is chosen by then, but it is reserved only when the payment starts.
    ASSERT_TRUE(RunUntil([&] { return first->isKassa; }, 1));
    LeaveTills();
    Run(10);
    ASSERT_TRUE(first) << "it left";
    ASSERT_NE(first->selectedTable, nullptr);
    EXPECT_FALSE(first->selectedTable->isPlased);
    EXPECT_TRUE(payments.empty());
    EXPECT_EQ(Pile(0).HeldMoney(), 0);

    Attend(0);
    // One second is enough because the customer has already touched the till and needs no new
    // contact, only someone attending.
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 1));
    EXPECT_TRUE(first->selectedTable->isPlased);
}

// The parameter is the first customer's water setting: the reopening must not depend on whether
// that customer goes for water after paying.
class PayPointReopens : public Paying, public ::testing::WithParamInterface<int> {};

TEST_P(PayPointReopens, OneSecondAfterAPaymentForTheCustomerWhoMovedUpIntoIt) {
    Ref<Client> first, second;
    std::tie(first, second) = TwoQueuedToPay();
    first->takingWaterProbability = GetParam();
    Attend(0);
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 5));
    const double paid = Now();
    auto* payPoint = PayPoint(0).GetComponent<BoxCollider>();
    // Stops just short of the full second: the second customer already stands inside the pay
    // point, but its collider is still off, so no contact is reported.
    Run(0.9);
    ASSERT_TRUE(second);
    EXPECT_FALSE(payPoint->enabled());
    EXPECT_FALSE(second->isKassa);
    EXPECT_LT(FlatDistance(second->transform().position(), Line().PlaceInQueue(4, 0)), 0.3f)
        << "moved up into the pay point meanwhile";
    ASSERT_TRUE(RunUntil([&] { return second->isKassa; }, 0.3));
    EXPECT_NEAR(Now() - paid, 1.0, 0.05);
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 2; }, 5));
    ASSERT_TRUE(RunUntil([&] { return !Pile(0).placing; }, 2));
    EXPECT_EQ(Pile(0).HeldMoney(), 20);
}

// A setting of 1 still allows water now and then, while 100 makes it certain.
INSTANTIATE_TEST_SUITE_P(Water, PayPointReopens, ::testing::Values(1, 100), [](const auto& info) {
    return info.param == 100 ? std::string("AfterWater") : std::string("Usually");
});

// ---- the water errand ------------------------------------------------------------------------

TEST_F(Paying, UnboughtStandEndsTheWaterErrandAtOnce) {
    Stock(0, 1);
    Attend(0);
    Ref<Client> c = &Spawn(0);
    c->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 40));
    Run(0.05);
    // The flag marks the errand as finished, not a bottle as received: it is also set when there
    // was no stand to go to.
    EXPECT_TRUE(c->bottlePicked);
    EXPECT_FALSE(c->sadEffect->isPlaying());
    const Vector3 spot = Find("spot")->transform().position();
    // Starts far above any real distance, so the first frame replaces it. The smallest value of
    // the whole visit then shows whether the customer ever came near the stand.
    float nearest = 1e9f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (c) nearest = std::min(nearest, FlatDistance(c->transform().position(), spot));
            return !c;
        },
        60));
    EXPECT_GT(nearest, 3.0f) << "it never walks to an unbought stand";
}

TEST_F(Paying, StandForSaleEndsTheWaterErrandAtOnce) {
    // The stand's object shows its purchase spot; the fridge, its first child, is not there.
    Find("fridge")->SetActive(true);
    // With the fridge on, the hidden spot alone must make the stand count as not bought.
    Find("spot")->SetActive(false);
    Stock(0, 1);
    Attend(0);
    Ref<Client> c = &Spawn(0);
    c->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 40));
    Run(0.05);
    EXPECT_TRUE(c->bottlePicked);
    EXPECT_FALSE(c->sadEffect->isPlaying());
    const Vector3 spot = Find("spot")->transform().position();
    float nearest = 1e9f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (c) nearest = std::min(nearest, FlatDistance(c->transform().position(), spot));
            return !c;
        },
        60));
    EXPECT_GT(nearest, 3.0f) << "it never walks to a stand for sale";
}

TEST_F(Paying, MissingStandIsTreatedAsUnboughtAndReportedOnce) {
    Stock(0, 2);
    Attend(0);
    Line().vendor.clear();
    // Drops what was logged while loading, so the count covers these two customers only. Both are
    // certain to want water and both meet the empty list, yet one message is expected.
    Log::ClearRecent();
    Ref<Client> a = &Spawn(0);
    Ref<Client> b = &Spawn(0);
    a->takingWaterProbability = 100;
    b->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return !a && !b; }, 120));
    EXPECT_EQ(payments.size(), 2u);
    int reports = 0;
    for (const auto& line : Log::Recent())
        if (line.find("no bottle stand") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(Paying, EmptyStandMakesTheCustomerSadAndItEatsWithoutWater) {
    Stock(0, 1);
    GameObject& fridge = *Find("fridge");
    // An active fridge makes the scene's own stand count as bought, but nothing has stocked it
    // with bottles.
    fridge.SetActive(true);
    Attend(0);
    Ref<Client> c = &Spawn(0);
    c->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 40));
    bool sad = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Remembers the effect from any frame of the walk, as it may be over by the time the
            // errand ends.
            sad = sad || c->sadEffect->isPlaying();
            return c->bottlePicked;
        },
        30));
    Run(0.05);
    EXPECT_TRUE(c->sadEffect->isPlaying() || sad);
    EXPECT_LT(FlatDistance(c->transform().position(), Find("spot")->transform().position()), 0.6f);
    EXPECT_EQ(c->pcOb->count(), 1);
    ASSERT_TRUE(RunUntil([&] { return c->anim->GetBool("Eating"); }, 30));
}

TEST_F(Paying, CustomerWaitsAtTheStandWhileItsGameIsPlayed) {
    Stock(0, 1);
    StockedStand& stand = ActiveStand();
    stand.gameInProgress = true;
    Attend(0);
    Ref<Client> c = &Spawn(0);
    c->takingWaterProbability = 100;
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 40));
    // Far longer than the walk to the stand takes, so the customer is held up by the running game
    // and not by the distance.
    Run(20);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->bottlePicked);
    EXPECT_EQ(stand.handedOut, 0);
    stand.gameInProgress = false;
    // The short limit shows that the waiting customer notices the end of the game by itself. Its
    // one meal and the bottle then make two items.
    ASSERT_TRUE(RunUntil([&] { return c->bottlePicked; }, 0.5));
    EXPECT_EQ(stand.handedOut, 1);
    EXPECT_EQ(c->pcOb->count(), 2);
}

}  // namespace
