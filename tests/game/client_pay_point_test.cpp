// A customer at the till's pay point: the till's animator plays its "Action" state as the
// payment starts, wherever under the till it sits; a pay point made of some other trigger than a
// box still makes the customer wait for someone at the till; and the water wanted after paying
// follows the customer's setting, also when the setting lies outside 0 to 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "tests/game/customer_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::customertest::CustomerScene;

namespace {

class AtThePayPoint : public CustomerScene {
  protected:
    AtThePayPoint() {
        paid = Client::manageClientAction.Subscribe([this] { payments.push_back(Now()); });
    }
    ~AtThePayPoint() override { Client::manageClientAction.Unsubscribe(paid); }

    // A customer of order line 0 that has taken its meal and stands at the head of the first
    // hall's paying line, in front of the closed pay point.
    Ref<Client> QueuedToPay() {
        Stock(0, 1);
        Ref<Client> c = &Spawn(0);
        EXPECT_TRUE(RunUntil(
            [&] { return c->queryId == 4 && Line().QueueCount(4) == 1 && Standing(*c); }, 40));
        return c;
    }

    Notification::Id paid = 0;
    std::vector<double> payments;
};

struct TillAnimatorCase {
    const char* name;
    const char* on;  // the object under the till that carries the animator; "" none
};

class TillAnimator : public AtThePayPoint,
                     public ::testing::WithParamInterface<TillAnimatorCase> {};

TEST_P(TillAnimator, PlaysActionAsThePaymentStartsOrIsSkipped) {
    Load();
    Animator* anim = nullptr;
    if (*GetParam().on) {
        anim = &Find(GetParam().on)->AddComponent<Animator>();
        AnimatorState idle, action;
        idle.name = "Idle";
        action.name = "Action";
        action.loop = false;
        anim->states = {idle, action};
        anim->defaultState = "Idle";
    }
    Ref<Client> c = QueuedToPay();
    if (anim) {
        EXPECT_EQ(anim->currentState(), "Idle");
    }
    Attend(0);
    double actionAt = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (anim && actionAt < 0 && anim->currentState() == "Action") actionAt = Now();
            return !payments.empty();
        },
        5))
        << "a till without an animator still takes the payment";
    if (anim) {
        ASSERT_GE(actionAt, 0) << "no Action";
        EXPECT_NEAR(payments[0] - actionAt, 0.42, 0.05);
    }
    ASSERT_TRUE(RunUntil([&] { return !Pile(0).placing && Pile(0).HeldMoney() == 10; }, 5));
}

INSTANTIATE_TEST_SUITE_P(Places, TillAnimator,
                         ::testing::Values(TillAnimatorCase{"OnTheTill", "till1"},
                                           TillAnimatorCase{"OnAPartOfTheTill", "till1/counter"},
                                           TillAnimatorCase{"None", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtThePayPoint, PaymentStartsHappyAndHoldingAndEndsWithTheMoneyPuffAtThePile) {
    Load();
    Ref<Client> c = QueuedToPay();
    Attend(0);
    double happyAt = -1, moneyAt = -1, queueLeftAt = -1, reservedAt = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (happyAt < 0 && c->happyEffect->isPlaying()) {
                happyAt = Now();
                EXPECT_TRUE(c->anim->GetBool("Holding"));
                EXPECT_FALSE(c->BubbleShown());
            }
            if (moneyAt < 0 && c->moneyEffect->isPlaying()) moneyAt = Now();
            if (queueLeftAt < 0 && Line().QueueCount(4) == 0) queueLeftAt = Now();
            if (reservedAt < 0 && c->selectedTable && c->selectedTable->isPlased)
                reservedAt = Now();
            return !payments.empty() && moneyAt >= 0;
        },
        5));
    ASSERT_GE(happyAt, 0);
    EXPECT_EQ(queueLeftAt, happyAt) << "the paying line moves up as the payment starts";
    EXPECT_EQ(reservedAt, happyAt) << "the table is reserved as the payment starts";
    EXPECT_NEAR(payments[0] - happyAt, 0.42, 0.05);
    EXPECT_EQ(moneyAt, payments[0]);
    EXPECT_TRUE(Pile(0).placing || Pile(0).HeldMoney() > 0) << "the pile takes the payment then";
}

TEST_F(AtThePayPoint, PayPointWithoutABoxStillWaitsForSomeoneAtTheTill) {
    // The till opens and closes its pay point object; the customer touches a sphere under it.
    Load([this] {
        GameObject& point = PayPoint(0);
        point.set_layer(0);
        GameObject& sphere = scene().Create("PaySphere", &point.transform());
        sphere.set_layer(Client::kPayTriggerLayer);
        auto& trigger = sphere.AddComponent<SphereCollider>();
        trigger.set_isTrigger(true);
        trigger.set_radius(0.5f);
        trigger.set_center({0, 0.5f, 0});
    });
    Ref<Client> c = QueuedToPay();
    Attend(0);
    ASSERT_TRUE(RunUntil([&] { return c->isKassa; }, 1));
    EXPECT_FALSE(c->outputCollider) << "no box collider to take";
    LeaveTills();
    Run(10);
    ASSERT_TRUE(c);
    EXPECT_TRUE(payments.empty()) << "paid at a till nobody attends";
    EXPECT_EQ(Pile(0).HeldMoney(), 0);

    Attend(0);
    ASSERT_TRUE(RunUntil([&] { return payments.size() == 1; }, 1));
    ASSERT_TRUE(RunUntil([&] { return !Pile(0).placing && Pile(0).HeldMoney() == 10; }, 5));
}

struct WaterCase {
    int setting;
    double chance;  // of wanting water after paying
};

TEST_F(AtThePayPoint, WaterIsWantedOnceInOneHundredAndOneLessTheSetting) {
    Load();
    Client& c = Spawn(0);
    const WaterCase cases[] = {{100, 1.0},     {150, 1.0},       {99, 0.5},     {1, 1.0 / 100},
                               {0, 1.0 / 101}, {-40, 1.0 / 101}, {90, 1.0 / 11}};
    const int draws = 4000;
    for (const WaterCase& w : cases) {
        c.takingWaterProbability = w.setting;
        int wanted = 0;
        for (int i = 0; i < draws; ++i)
            if (c.WantsWater()) ++wanted;
        const double expected = w.chance * draws;
        // Five standard deviations of the count, and at least one draw.
        const double spread = std::max(1.0, 5 * std::sqrt(draws * w.chance * (1 - w.chance)));
        EXPECT_NEAR(wanted, expected, spread) << "setting " << w.setting;
    }
}

}  // namespace
