// The customer line: it tries a customer every two respawn times for a random menu entry, only
// while that order line and its hall's paying line have room; queued customers stand 1.5 apart
// behind the head position and move up when the head leaves; payments go to the hall's pile;
// the very first customer of an installation gets the camera show.
#include "game/customers/client_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/player_movement.hpp"
#include "game/economy/money_flow.hpp"
#include "tests/game/customer_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::customertest::CustomerScene;

namespace {

class Lines : public CustomerScene {
  protected:
    // Each test starts with a loaded scene. Tests that need other settings from the first frame
    // call Load again.
    Lines() { Load(); }

    int Customers() { return static_cast<int>(scene().FindObjectsOfType<Client>().size()); }
    // The sum over all queues shows a customer put in a wrong line, which the count of one line
    // would miss.
    int TotalQueued() {
        int n = 0;
        for (int q = 0; q < ClientLine::kQueueCount; ++q) n += Line().QueueCount(q);
        return n;
    }
    // Fills queue `q` with `n` customers made in place (no walking, no ordering).
    void Fill(int q, int n) {
        // The agent and the queue index are set by hand before ToLine, which takes the index from
        // the customer itself. No frame runs in between, so the fill is immediate.
        for (int i = 0; i < n; ++i) {
            GameObject& o = Instantiate(files.Template(scene(), "Client"), {0, 0, 14}, Identity());
            Client* c = o.GetComponent<Client>();
            c->agent = o.GetComponent<NavAgent>();
            c->queryId = q;
            Line().ToLine(*c);
        }
    }
};

// ---- where queued customers stand --------------------------------------------------------------

TEST_F(Lines, QueueOfThreeStandsAtTheHeadAndOneAndAHalfAndThreeBehindThenMovesUp) {
    // The first hall's till is unattended: its pay point reports nobody and nobody pays.
    std::vector<Ref<Client>> queued;
    for (int i = 0; i < 3; ++i) {
        Client& c = Spawn(0);
        queued.emplace_back(&c);
        Line().MoveNextClient(0);  // straight out of its order line ...
        c.queryId = 4;             // ... into the paying line, as after taking its meals
        Line().ToLine(c);
    }
    const Transform& head = *Find("head4")->GetComponent<Transform>();
    // Places are measured backwards along the head's forward direction, so 1.5 is the second place
    // and 3.0 the third. The distance is taken flat, with 0.25 allowed for where an agent comes to
    // rest.
    auto standsAt = [&](const Ref<Client>& c, float behind) {
        const Vector3 place = head.position() - behind * head.forward();
        return FlatDistance(c->transform().position(), place) < 0.25f;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            // A customer that has not set off yet also counts as standing, so the first second is
            // left out.
            return Now() > 1 && Standing(*queued[0]) && Standing(*queued[1]) &&
                   Standing(*queued[2]);
        },
        30));
    EXPECT_TRUE(standsAt(queued[0], 0));
    EXPECT_TRUE(standsAt(queued[1], 1.5f));
    EXPECT_TRUE(standsAt(queued[2], 3.0f));
    EXPECT_EQ(queued[0]->agent->stoppingDistance, ClientLine::kHeadStoppingDistance);

    Line().MoveNextClient(4);
    // The former head is sent away so that it does not block the place the next one moves up to.
    queued[0]->agent->SetDestination({-6, 0, 15});
    ASSERT_EQ(Line().QueueCount(4), 2);
    // clients5 is the list of queue 4: the lists are numbered from one and the queues from zero.
    EXPECT_EQ(Line().clients5[0], queued[1].get());
    // The others need a moment to start walking, or they would count as standing at their old
    // places.
    Run(1);
    ASSERT_TRUE(RunUntil([&] { return Standing(*queued[1]) && Standing(*queued[2]); }, 30));
    EXPECT_TRUE(standsAt(queued[1], 0));
    EXPECT_TRUE(standsAt(queued[2], 1.5f));
    // The stopping distance belongs to the place and not to the customer, so the one that moves up
    // to the head must take it over.
    EXPECT_EQ(queued[1]->agent->stoppingDistance, ClientLine::kHeadStoppingDistance);
}

TEST_F(Lines, SettledCustomerFacesTheCounterOneUnitInFrontOfTheHead) {
    const Transform& head = *Find("head2")->GetComponent<Transform>();
    // The point to face lies one unit ahead of the head, so a customer at the head looks the way
    // the head points.
    EXPECT_LT(Magnitude(Line().GetPosQueryPoint(2) - (head.position() + head.forward())), 1e-4f);
    OrderPoint(2).GetComponent<BoxCollider>()->set_enabled(false);
    Ref<Client> c = &Spawn(2);
    ASSERT_TRUE(RunUntil([&] { return Now() > 1.5 && Standing(*c); }, 30));
    Run(0.1);
    // A dot product above 0.99 means the two directions are within about 8 degrees of each other.
    EXPECT_GT(glm::dot(c->transform().forward(), head.forward()), 0.99f);
}

TEST_F(Lines, QueueIndexOutsideZeroToFiveIsIgnored) {
    Client& c = Spawn(0);
    const int before = TotalQueued();
    c.queryId = 6;
    Line().ToLine(c);
    Line().MoveNextClient(6);
    Line().MoveNextClient(-1);
    EXPECT_EQ(TotalQueued(), before);
    EXPECT_EQ(Line().QueueCount(0), 1);
}

// ---- doors and piles -------------------------------------------------------------------------

TEST_F(Lines, DoorsAndPilesFollowTheQueueIndex) {
    // Only queues 2 and 3 use the second door, and only queue 5 pays into the second pile. Index 7
    // is not a queue and falls back to the first of both.
    struct Case {
        int id;
        const char* door;
        int pile;
    };
    const Case cases[] = {{0, "door0", 0}, {1, "door0", 0}, {2, "door1", 0}, {3, "door1", 0},
                          {4, "door0", 0}, {5, "door0", 1}, {7, "door0", 0}};
    int paid[2] = {0, 0};
    for (const Case& k : cases) {
        EXPECT_LT(Magnitude(Line().GetSpawnerPos(k.id) - Find(k.door)->transform().position()),
                  1e-4f)
            << "queue " << k.id;
        Line().LeaveMoney(3, k.id);
        paid[k.pile] += 3;
    }
    // Payments to one pile add up: six of the cases pay 3 into the first pile, 18 in all, and one
    // pays 3 into the second. The run leaves time for laying those packs.
    Run(2);
    EXPECT_EQ(Pile(0).HeldMoney(), paid[0]);
    EXPECT_EQ(Pile(1).HeldMoney(), paid[1]);
}

TEST_F(Lines, NewCustomersComeInAtTheirHallsDoorFacingAsTheLine) {
    for (int q : {0, 1, 2, 3}) {
        Client& c = Spawn(q);
        const char* door = q <= 1 ? "door0" : "door1";
        EXPECT_LT(FlatDistance(c.transform().position(), Find(door)->transform().position()),
                  1e-3f);
        // New customers are children of the line, and their index, line and speed are set as soon
        // as they are made, with no frame in between.
        EXPECT_EQ(c.transform().parent(), &Line().transform());
        EXPECT_EQ(c.queryId, q);
        EXPECT_EQ(c.clientLine, &Line());
        EXPECT_FLOAT_EQ(c.agent->speed, Line().clientSpeed);
        EXPECT_EQ(Line().QueueCount(q), 1);
    }
}

// ---- spawning -------------------------------------------------------------------------------

struct SpawnCase {
    // `drawn` is the menu entry picked, which is also the order line the customer would join. The
    // fills set how many already wait in each line before the attempt.
    const char* name;
    int menuEntries;
    int drawn;
    int queueFill;  // customers already in the drawn order line
    int payFill;    // customers already in its hall's paying line
    int otherPayFill;
    bool created;
};

class SpawnRules : public Lines, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnRules, AttemptCreatesACustomerOnlyWhenItsLinesHaveRoom) {
    const SpawnCase& k = GetParam();
    // Resizing cuts the menu or pads it with Pasta_1. Only the number of entries matters here.
    TheMenu().menu.resize(static_cast<std::size_t>(k.menuEntries), Food::blankOrMealName::Pasta_1);
    const int q = k.drawn;
    const int paying = q <= 1 ? 4 : 5;
    // A draw of 4 has no order line of its own, since index 4 is a paying line, so nothing is
    // filled for it here.
    if (q <= 3) Fill(q, k.queueFill);
    Fill(paying, k.payFill);
    Fill(paying == 4 ? 5 : 4, k.otherPayFill);
    const int before = Customers();
    Line().SpawnFor(k.drawn);
    EXPECT_EQ(Customers() - before, k.created ? 1 : 0);
    if (k.created) {
        EXPECT_EQ(Line().QueueCount(q), k.queueFill + 1);
    }
}

// Three waiting customers make a line full and two still leave room. A full paying line blocks
// both order lines of its hall but not those of the other hall, and a fifth menu entry has no
// order line to go to.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnRules,
    ::testing::Values(SpawnCase{"EmptyLines", 4, 1, 0, 0, 0, true},
                      SpawnCase{"DrawOfFourWithFiveEntries", 5, 4, 0, 0, 0, false},
                      SpawnCase{"EmptyMenu", 0, 0, 0, 0, 0, false},
                      SpawnCase{"OrderLineFull", 4, 2, 3, 0, 0, false},
                      SpawnCase{"OrderLineOneShort", 4, 2, 2, 0, 0, true},
                      SpawnCase{"FirstHallPayingLineFull", 4, 0, 0, 3, 0, false},
                      SpawnCase{"FirstHallPayingLineFullForLine1", 4, 1, 0, 3, 0, false},
                      SpawnCase{"OtherHallPayingLineFullForLine3", 4, 3, 0, 0, 3, true},
                      SpawnCase{"PastaPayingLineFull", 4, 3, 0, 3, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lines, FullOrderLineBlocksItsOwnAttemptsEvenWithOtherLinesEmpty) {
    Fill(1, 3);
    const int before = Customers();
    for (int i = 0; i < 5; ++i) Line().SpawnFor(1);
    EXPECT_EQ(Customers(), before);
    Line().SpawnFor(0);
    EXPECT_EQ(Customers(), before + 1);
}

TEST_F(Lines, SpawnerTriesEveryTwoRespawnTimesStartingAfterOne) {
    // The settings go in through Load's callback so that the spawner works with them from its
    // start. The high limits keep full lines from hiding an attempt.
    Load([&] {
        Line().respawnTime = 1;
        Line().maxQueryLenght = 100;
        Line().maxToCashQueryLenght = 100;
        Get<Menu>("menu").menu = {Food::blankOrMealName::Pizza_Margaritta};
    });
    struct Moment {
        double at;
        int customers;
    };
    const double start = Now();
    // With a respawn time of 1 the attempts fall at 1, 3 and 5 s, and each is checked just before
    // and just after.
    const Moment moments[] = {{0.95, 0}, {1.05, 1}, {2.95, 1}, {3.05, 2}, {4.95, 2}, {5.05, 3}};
    for (const Moment& m : moments) {
        // The condition is never true, so this simply runs up to a moment counted from the start,
        // and rounding does not build up from step to step.
        RunUntil([] { return false; }, start + m.at - Now());
        EXPECT_EQ(Customers(), m.customers) << "at " << m.at << " s";
    }
    // A menu of one entry sends every customer to order line 0.
    EXPECT_EQ(Line().QueueCount(0), 3);

    // A new respawn time takes effect at the next cycle: the cycle under way ends on the old one.
    Line().respawnTime = 3;
    // A cycle waits one respawn time, tries, then waits another. The one under way tried at 5 s
    // and ends at 6 s. The next waits 3 s, tries at 9 s and ends at 12 s, and the one after tries
    // at 15 s. With the old time there would have been an attempt at 7 s.
    const Moment later[] = {{6.95, 3}, {7.05, 3}, {8.95, 3}, {9.05, 4}, {14.95, 4}, {15.05, 5}};
    for (const Moment& m : later) {
        RunUntil([] { return false; }, start + m.at - Now());
        EXPECT_EQ(Customers(), m.customers) << "at " << m.at << " s";
    }
}

// ---- the camera show -------------------------------------------------------------------------

TEST_F(Lines, FirstCustomerEverGetsTheCameraShowOnceAlsoAcrossRestarts) {
    // The store is emptied and the scene loaded again so that this counts as a new installation,
    // without the mark that the show has been seen.
    store.DeleteAll();
    Load();
    CamController* cam = &Get<CamController>("camera");
    PlayerMovement* mover = MoneyFlow::Instance->GetComponent<PlayerMovement>();
    Transform* player = &mover->transform();
    ASSERT_EQ(cam->player.get(), player);

    Line().SpawnFor(0);
    // The mark is saved as the customer is made, before the show begins, so a restart in the
    // middle does not play it again.
    EXPECT_EQ(store.GetInt(SavedKeys::ClientPointed, 0), 1);
    Ref<Client> c = Line().clients[0];
    // The normal speed is noted before the show changes it, as the base for the raised and the
    // restored values.
    const float speed = c->agent->speed;
    // The checks bracket the show. Nothing has changed at 0.95 s. At 1.05 s the player is held and
    // the customer hurries, at 1.15 s the camera follows the customer and still does at 5.95 s,
    // and by 6.25 s it is all put back.
    Run(0.95);
    EXPECT_EQ(cam->player.get(), player);
    EXPECT_TRUE(mover->enabled());
    Run(0.1);
    EXPECT_FALSE(mover->enabled());
    EXPECT_FLOAT_EQ(c->agent->speed, speed + 3);
    EXPECT_FLOAT_EQ(c->anim->speed, 1.5f);
    Run(0.1);
    EXPECT_EQ(cam->player.get(), &c->transform());
    EXPECT_FLOAT_EQ(cam->camSmooth, 0.975f);
    Run(4.8);
    EXPECT_EQ(cam->player.get(), &c->transform());
    Run(0.3);
    EXPECT_EQ(cam->player.get(), player);
    EXPECT_TRUE(mover->enabled());
    EXPECT_FLOAT_EQ(c->agent->speed, speed);
    EXPECT_FLOAT_EQ(c->anim->speed, 1.0f);

    // Later customers, in this run or the next, get none.
    Line().SpawnFor(1);
    // Two seconds go past the one-second delay after which a show would have begun.
    Run(2);
    EXPECT_EQ(cam->player.get(), player);
    EXPECT_TRUE(mover->enabled());
    Load();
    Line().SpawnFor(0);
    Run(2);
    // The reload has made a new player and camera, so both are looked up again instead of using
    // the earlier pointers.
    EXPECT_EQ(Get<CamController>("camera").player.get(), &MoneyFlow::Instance->transform());
    EXPECT_TRUE(MoneyFlow::Instance->GetComponent<PlayerMovement>()->enabled());
}

}  // namespace
