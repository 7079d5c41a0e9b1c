// Work spaces and their zones: each zone calls its station's step at most once per time-out
// while the player stays, transfers run side by side and stop at their next item once the
// station's action changes, items are placed on slots, the trash can takes the top item one
// per time-out, and the till zone opens the pay point for the player and, for good, for the
// cashier.
#include "game/stations/work_space.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/stations/output_table_work_space.hpp"
#include "game/stations/trash_can.hpp"
#include "game/stations/work_space_collision.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Out of reach of every zone: the station's zones lie 3 units from the origin, the trash can
// stands at the origin and the till at z = 10.
const Vector3 kAway{30, 0, 30};
// Longer than the 0.25 s time-out the transfer tests use, so the next call of the input step comes
// while the last routine still waits, and routines overlap.
constexpr float kTransferWait = 0.3f;

// A station of the kind the prep table and the oven are: its input step starts a routine that
// puts the stack's top item onto the next free slot every 0.3 s for as long as the station's
// action is still input. Each call of the step starts one more such routine.
class TestStation : public WorkSpace {
  public:
    std::vector<double> inCalls, outCalls, processCalls;
    // Its length is also the index of the next free slot, shared by all running routines. Each one
    // places an item and adds its time with no wait in between, so two routines never choose the
    // same slot.
    std::vector<double> placedAt;
    std::vector<Ref<Transform>> slots;

    void In(PickUpObjects& p) override {
        // The base step goes before the routine, because Transfer gives up at its first check
        // unless the action is input by then.
        WorkSpace::In(p);
        inCalls.push_back(Time::time());
        StartRoutine(Transfer(&p));
    }
    void Out(PickUpObjects& p) override {
        WorkSpace::Out(p);
        outCalls.push_back(Time::time());
    }
    void Process(PickUpObjects& p) override {
        WorkSpace::Process(p);
        processCalls.push_back(Time::time());
    }

    // The stack is held as a Ref because the routine outlives the call that started it; a stack
    // gone during a wait then tests as null on the next pass.
    Routine Transfer(Ref<PickUpObjects> stack) {
        for (;;) {
            // Checked again after every wait, not just at the start. A routine therefore notices a
            // changed action up to 0.3 s late, but places nothing more once it wakes.
            if (!IsAction(actions::input) || !stack || stack->count() == 0) co_return;
            if (placedAt.size() >= slots.size()) co_return;
            GameObject& item = *stack->inventory.back();
            // PutOn also takes the item off the stack, so the next pass finds a different item at
            // the back.
            PutOn(item, slots, static_cast<int>(placedAt.size()), 0, *stack, false);
            placedAt.push_back(Time::time());
            co_await Wait::Seconds(kTransferWait);
        }
    }
};

class WorkSpaces : public ::testing::Test {
  protected:
    WorkSpaces() {
        // The store is put in place before any object is created, so whatever reads Prefs while
        // starting reads this test's own empty store.
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        scene().Create("Effects").AddComponent<Tweens>();
        GameObject& p = scene().Create("Player");
        // The layer is how a zone knows the player: the same body on layer 14 gets no service from
        // a station's zone.
        p.set_layer(3);
        p.transform().set_position(kAway);
        // Kinematic, so gravity does not pull the player away from where a test puts it.
        p.AddComponent<Rigidbody>().isKinematic = true;
        auto& capsule = p.AddComponent<CapsuleCollider>();
        capsule.set_radius(0.3f);
        capsule.set_height(1.8f);
        // Half the height of 1.8, which puts the capsule's foot at the object's position; standing
        // at a zone's position means standing on its floor.
        capsule.set_center({0, 0.9f, 0});
        player = &p;
        stack = &scene().Create("Holder", &p.transform()).AddComponent<PickUpObjects>();
        engine.Frame();
    }
    // The store is a member and dies with the fixture, so Prefs has to let go of it first.
    ~WorkSpaces() override { Prefs::Use(nullptr); }

    Scene& scene() { return engine.scene(); }

    // The default height matters to the tests: the gap left in a stack and the resting heights on
    // a table are worked out from 0.3.
    GameObject& MakeItem(Food::foodType type, float height = 0.3f) {
        GameObject& item = scene().Create("Item");
        item.AddComponent<BoxCollider>().set_size({0.3f, height, 0.3f});
        item.AddComponent<FoodManager>().type = type;
        return item;
    }
    // The first item is at the bottom and the last on top, so items[count - 1] is the next to
    // leave. Types repeat 0, 1, 2. Refs are returned because the trash can destroys items, and a
    // destroyed one must test as null.
    std::vector<Ref<GameObject>> Carry(int count) {
        std::vector<Ref<GameObject>> items;
        for (int i = 0; i < count; ++i) {
            GameObject& item = MakeItem(static_cast<Food::foodType>(i % 3));
            item.name = "Item" + std::to_string(i);
            EXPECT_TRUE(stack->PickUpNoCopy(item, 0.1f));
            items.emplace_back(&item);
        }
        return items;
    }

    // A station at the origin with an input zone in front of it and an output and a
    // processing zone beside it.
    TestStation& MakeStation(float timeOut, int slotCount = 8) {
        Scene& s = scene();
        // The batch stays open until the zones hang under the station with their action and
        // time-out set, so the creation step sees finished objects.
        s.BeginBatch();
        GameObject& root = s.Create("Station");
        auto& station = root.AddComponent<TestStation>();
        for (int i = 0; i < slotCount; ++i) {
            GameObject& slot = s.Create("Slot" + std::to_string(i), &root.transform());
            slot.transform().set_localPosition({0.4f * static_cast<float>(i), 1, 0});
            station.slots.emplace_back(&slot.transform());
        }
        const struct {
            const char* name;
            WorkSpaceCollision::Action action;
            Vector3 at;
        } zones[] = {{"InZone", WorkSpaceCollision::Action::In, {0, 0, -3}},
                     {"OutZone", WorkSpaceCollision::Action::Out, {3, 0, 0}},
                     {"ProcessZone", WorkSpaceCollision::Action::Process, {-3, 0, 0}}};
        // The zones are 1.5 wide and 3 units out on different sides, so a player of radius 0.3 can
        // be in just one at a time.
        for (const auto& z : zones) {
            GameObject& zone = s.Create(z.name, &root.transform());
            zone.transform().set_localPosition(z.at);
            auto& box = zone.AddComponent<BoxCollider>();
            box.set_isTrigger(true);
            box.set_size({1.5f, 1, 1.5f});
            // A box 1 high centred at 0.5 reaches from the floor up to 1, where the player's
            // capsule passes through it.
            box.set_center({0, 0.5f, 0});
            auto& collision = zone.AddComponent<WorkSpaceCollision>();
            collision.action = z.action;
            collision.timeOut = timeOut;
        }
        s.EndBatch();
        engine.Frame();
        return station;
    }

    // The path begins at the object named "Station", so a test must have called MakeStation, and
    // the name must be one of its zones.
    WorkSpaceCollision& Zone(const char* name) {
        return *scene().Find(std::string("Station/") + name)->GetComponent<WorkSpaceCollision>();
    }
    // This only moves the player. The zone hears of it in a later physics step, so a test must run
    // frames before it looks for an effect.
    void StandIn(const char* zone) {
        player->transform().set_position(
            scene().Find(std::string("Station/") + zone)->transform().position());
    }
    void StandAt(Vector3 p) { player->transform().set_position(p); }

    MemoryStore store;
    Engine engine;
    Ref<GameObject> player;
    Ref<PickUpObjects> stack;
};

// ---- zones --------------------------------------------------------------------------------

TEST_F(WorkSpaces, ZoneCallsItsStationStepAtMostOncePerTimeOutWhileThePlayerStays) {
    struct Case {
        const char* zone;
        WorkSpace::actions action;
        float timeOut;
    };
    const Case cases[] = {{"InZone", WorkSpace::actions::input, 0.25f},
                          {"OutZone", WorkSpace::actions::output, 0.4f},
                          {"ProcessZone", WorkSpace::actions::process, 0.1f}};
    // With no slots and nothing carried, each Transfer ends at once and only the calls themselves
    // are measured.
    TestStation& station = MakeStation(0.25f, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        Zone(c.zone).timeOut = c.timeOut;
        StandAt(kAway);
        // Half a second away outlasts the longest time-out, 0.4 s, so the zone just left has
        // settled before the lists are cleared.
        engine.RunSeconds(0.5);
        station.inCalls.clear();
        station.outCalls.clear();
        station.processCalls.clear();

        StandIn(c.zone);
        engine.RunSeconds(2.0);
        EXPECT_TRUE(station.IsAction(c.action));
        // The order has to follow the numeric values of the actions, starting at 1: the list for
        // an action is picked by its value minus one.
        const std::vector<double>* calls[] = {&station.inCalls, &station.outCalls,
                                              &station.processCalls};
        std::size_t total = 0;
        for (auto* list : calls) total += list->size();
        const std::vector<double>& mine = *calls[static_cast<int>(c.action) - 1];
        EXPECT_EQ(total, mine.size()) << "only the zone's own step is called";
        // A lower bound from the longest allowed gap: for 0.4 s it is 2 / 0.46, so at least 4
        // calls; for 0.1 s it is 2 / 0.16, so at least 12. Without it a zone that called once
        // would pass the loop below.
        ASSERT_GE(mine.size(), static_cast<std::size_t>(2.0f / (c.timeOut + 0.06f)));
        for (std::size_t i = 1; i < mine.size(); ++i) {
            const double gap = mine[i] - mine[i - 1];
            // The small margin only absorbs rounding in the difference of two times.
            EXPECT_GE(gap, c.timeOut - 1e-6) << "call " << i;
            // The time-out ends in a frame, a physics step later the zone calls again.
            EXPECT_LE(gap, c.timeOut + 0.06) << "call " << i;
        }
    }
}

TEST_F(WorkSpaces, LeavingAZoneTellsTheStationThePlayerLeft) {
    TestStation& station = MakeStation(0.25f, 0);
    StandIn("OutZone");
    engine.RunSeconds(0.1);
    ASSERT_TRUE(station.IsAction(WorkSpace::actions::output));
    StandAt(kAway);
    engine.RunSeconds(0.1);
    EXPECT_TRUE(station.IsAction(WorkSpace::actions::nothing));
}

TEST_F(WorkSpaces, OnlyThePlayerIsServedByAZone) {
    TestStation& station = MakeStation(0.25f, 0);
    // Changed before the player steps in, so the zone never meets it on the player's layer.
    player->set_layer(14);
    StandIn("InZone");
    engine.RunSeconds(0.5);
    EXPECT_TRUE(station.inCalls.empty());
    // Set by hand because the ignored entry left no action behind; a zone that handled the leaving
    // would overwrite the 2.
    station.actionId = 2;
    StandAt(kAway);
    engine.RunSeconds(0.1);
    EXPECT_EQ(station.actionId, 2) << "leaving on another layer changes nothing";
}

TEST_F(WorkSpaces, AZoneSwitchedOffDuringItsTimeOutIsReadyWhenBack) {
    // 5 s is far longer than the whole test, so the second call can only come from switching the
    // zone off and on.
    TestStation& station = MakeStation(5.0f, 0);
    StandIn("InZone");
    engine.RunSeconds(0.1);
    ASSERT_EQ(station.inCalls.size(), 1u);
    WorkSpaceCollision& zone = Zone("InZone");
    EXPECT_FALSE(zone.ready);
    zone.gameObject().SetActive(false);
    zone.gameObject().SetActive(true);
    engine.RunSeconds(0.1);
    EXPECT_EQ(station.inCalls.size(), 2u);
}

// ---- transfers ----------------------------------------------------------------------------

TEST_F(WorkSpaces, TransfersRunSideBySideAndStopAtTheirNextItemOnceTheActionChanges) {
    TestStation& station = MakeStation(0.25f, 20);
    // Raised before Carry, which expects each of its 20 pick-ups to succeed. With 20 slots as
    // well, neither side runs out during the test.
    stack->maxCountObjects = 20;
    Carry(20);
    StandIn("InZone");
    const double start = Time::time();
    engine.RunSeconds(1.0);

    // One more routine joins every time-out, so items come faster and faster.
    int early = 0, late = 0;
    // Routines begin about every 0.27 s and each places an item every 0.3 s. The first places at
    // about 0, 0.3, 0.6 and 0.9, the second at 0.27, 0.57 and 0.87, and so on. That gives one item
    // before 0.25 and about four from 0.75 on.
    for (double t : station.placedAt) {
        if (t - start < 0.25) ++early;
        if (t - start >= 0.75) ++late;
    }
    EXPECT_EQ(early, 1);
    EXPECT_GE(late, 3);
    EXPECT_GT(station.runningRoutines(), 1);

    // Stepping from the input zone into the output zone ends every input routine.
    StandIn("OutZone");
    engine.Frame();
    engine.Frame();
    ASSERT_TRUE(station.IsAction(WorkSpace::actions::output));
    // Counted only once the action is output, since items placed before that moment are in order.
    const std::size_t placed = station.placedAt.size();
    engine.RunSeconds(1.0);
    EXPECT_EQ(station.placedAt.size(), placed);
    // One second is more than the 0.3 s wait, so every sleeping routine has woken, seen the new
    // action and ended.
    EXPECT_EQ(station.runningRoutines(), 0);
    // Each item that left the stack is on a slot; none was lost when the routines ended.
    EXPECT_EQ(stack->count(), 20 - static_cast<int>(placed));
}

TEST_F(WorkSpaces, TransfersEndWhenTheStationIsFullOrTheStackEmpty) {
    // Three slots for five items: the slots run out first and two items stay in hand.
    TestStation& station = MakeStation(0.25f, 3);
    Carry(5);
    StandIn("InZone");
    engine.RunSeconds(2.0);
    EXPECT_EQ(station.placedAt.size(), 3u);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_TRUE(station.IsAction(WorkSpace::actions::input));
    // The player still stands in the zone, so each time-out starts another routine, but it ends at
    // the slot check before its first wait.
    EXPECT_EQ(station.runningRoutines(), 0);
}

// ---- placing items ------------------------------------------------------------------------

TEST_F(WorkSpaces, PutOnTakesTheItemOffTheStackAndLandsItOnTheSlot) {
    TestStation& station = MakeStation(0.25f, 2);
    auto items = Carry(3);
    // Lets the pile settle, so that topBefore is a height at rest.
    engine.RunSeconds(0.5);
    const float topBefore = items[2]->transform().position().y;

    // The middle item is taken, not the top one, so that something above has to move: items[2]
    // goes from index 2 to 1 and drops by one item height, 0.3.
    station.PutOn(*items[1], station.slots, 1, 0.25f, *stack, false);
    EXPECT_EQ(items[1]->transform().parent(), station.slots[1].get());
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->inventory[1], items[2]);
    EXPECT_FLOAT_EQ(items[2]->transform().position().y, topBefore - 0.3f)
        << "the gap closes at once";
    EXPECT_EQ(items[1]->transform().localRotation(), Identity());
    EXPECT_EQ(items[1]->GetComponent<Rigidbody>(), nullptr);
    engine.RunSeconds(0.5);
    // The parent changes within the call, while the position is checked half a second later, once
    // the item has had time to land 0.25 above the slot.
    EXPECT_TRUE(ApproxEqual(items[1]->transform().localPosition(), Vector3(0, 0.25f, 0)));
}

TEST_F(WorkSpaces, ItemsPutOnWithABodySettleStraightDownOnTheStation) {
    TestStation& station = MakeStation(0.25f, 1);
    GameObject& table = scene().Create("Table");
    table.transform().set_position({0, 0.5f, 0});
    table.AddComponent<BoxCollider>().set_size({1, 1, 1});  // its top is at the slot's height
    auto items = Carry(2);
    engine.RunSeconds(0.5);

    // The two start 0.4 apart in height, more than the 0.3 an item measures, so they do not
    // overlap when they begin to fall.
    station.PutOn(*items[1], station.slots, 0, 0.6f, *stack, true);
    station.PutOn(*items[0], station.slots, 0, 1.0f, *stack, true);
    EXPECT_EQ(stack->count(), 0);
    auto* body = items[0]->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation |
                                     RigidbodyConstraints::FreezePositionX |
                                     RigidbodyConstraints::FreezePositionZ);
    EXPECT_EQ(body->drag, 1);
    EXPECT_EQ(body->angularDrag, 1);

    engine.RunSeconds(3.0);
    const Vector3 slot = station.slots[0]->position();
    // Sorted by height rather than by name, so the check is about the pile and not about which
    // item ended up below.
    const float lower =
        std::min(items[0]->transform().position().y, items[1]->transform().position().y);
    const float upper =
        std::max(items[0]->transform().position().y, items[1]->transform().position().y);
    // The slot is level with the table top, so the lower centre rests half an item, 0.15, above
    // it, and the upper one a full item higher, at 0.45.
    EXPECT_NEAR(lower, slot.y + 0.15f, 0.03f) << "resting on the table";
    EXPECT_NEAR(upper, slot.y + 0.45f, 0.03f) << "resting on the other item";
    for (auto& item : items) {
        // Much tighter than the height check, because with X and Z frozen the bodies cannot drift
        // sideways even when they touch.
        EXPECT_NEAR(item->transform().position().x, slot.x, 1e-4f);
        EXPECT_NEAR(item->transform().position().z, slot.z, 1e-4f);
    }

    station.RemoveRb(*items[1]);
    // The body is still there right after RemoveRb, with its position freed and only its rotation
    // frozen; it is gone after the next frame.
    EXPECT_EQ(items[1]->GetComponent<Rigidbody>()->constraints,
              RigidbodyConstraints::FreezeRotation);
    engine.Frame();
    EXPECT_EQ(items[1]->GetComponent<Rigidbody>(), nullptr);
}

TEST_F(WorkSpaces, ProgressBarShowsAndFillsOverTheBakeAndHidingDoesNotStopIt) {
    TestStation& station = MakeStation(0.25f, 0);
    GameObject& bar = scene().Create("Bar", &station.transform());
    auto& group = bar.AddComponent<CanvasGroup>();
    group.alpha = 0;
    auto& fill = scene().Create("Fill", &bar.transform()).AddComponent<Image>();
    fill.fillAmount = 0;
    // The station is given only the fill; the group that shows and hides the bar sits on the
    // fill's parent.
    station.progress = &fill;

    station.SetProgressBar(true, 1.0f);
    EXPECT_EQ(group.alpha, 1);
    engine.RunSeconds(0.5);
    EXPECT_NEAR(fill.fillAmount, 0.5f, 0.05f);
    station.SetProgressBar(false, 1.0f);
    EXPECT_EQ(group.alpha, 0);
    // 1.2 s have now passed on a 1 s bake. A fill stopped by hiding would have stayed near 0.5,
    // and one that never stopped would be near 1.2, so the two limits below rule out both.
    engine.RunSeconds(0.7);
    EXPECT_GE(fill.fillAmount, 1.0f);
    EXPECT_LT(fill.fillAmount, 1.1f);
}

// ---- the trash can ------------------------------------------------------------------------

class TrashCans : public WorkSpaces {
  protected:
    TrashCan& MakeTrashCan(float timeOut) {
        SceneFiles files(SceneFiles::DefaultContentDir());
        GameObject& can =
            Instantiate(files.Template(scene(), "TrashCan"), Vector3{0, 0, 0}, Identity());
        auto* trash = can.GetComponent<TrashCan>();
        // Set before the first frame, so the can's first time-out already uses the test's value.
        trash->timeOut = timeOut;
        return *trash;
    }
};

TEST_F(TrashCans, TakeTheTopItemOfAnyKindOnePerTimeOutAndDestroyItASecondLater) {
    TrashCan& trash = MakeTrashCan(0.3f);
    ASSERT_TRUE(trash.fx);
    auto items = Carry(3);
    StandAt(trash.transform().position());
    // Two frames are about 0.03 s, enough to notice the player and take one item, and far too
    // short for a second.
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(items[2]->transform().parent(), &trash.transform()) << "the top one first";
    EXPECT_EQ(trash.fx->playCount(), 1u);
    EXPECT_FALSE(trash.ready);

    // About 0.28 s in total, just inside the 0.3 s time-out; the 0.15 s after it goes past the
    // end, and the second item follows.
    engine.RunSeconds(0.25);
    EXPECT_EQ(stack->count(), 2) << "still in its time-out";
    engine.RunSeconds(0.15);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(items[1]->transform().parent(), &trash.transform());

    // About 1.13 s in total. The top item went in at the start and has had its second; the next
    // went in after 0.3 s and lasts until about 1.3 s.
    engine.RunSeconds(0.7);
    EXPECT_FALSE(items[2]) << "a second after it went in";
    EXPECT_TRUE(items[1]);
    engine.RunSeconds(1.0);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(items[1]);
    EXPECT_EQ(trash.fx->playCount(), 3u);
}

TEST_F(TrashCans, AnEmptyStackDoesNothingAndStartsNoTimeOut) {
    TrashCan& trash = MakeTrashCan(0.3f);
    StandAt(trash.transform().position());
    engine.RunSeconds(0.5);
    EXPECT_TRUE(trash.ready);
    EXPECT_EQ(trash.fx->playCount(), 0u);
    // An item picked up while standing there goes at once.
    GameObject& item = MakeItem(Food::foodType::Meal);
    ASSERT_TRUE(stack->PickUpNoCopy(item, 0.1f));
    // Two frames are far less than the 0.3 s time-out, so a time-out just begun on the empty stack
    // would still be holding the item back.
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(stack->count(), 0);
}

// ---- the till zone ------------------------------------------------------------------------

class Tills : public WorkSpaces {
  protected:
    Tills() {
        SceneFiles files(SceneFiles::DefaultContentDir());
        GameObject& till =
            Instantiate(files.Template(scene(), "Till"), Vector3{0, 0, 10}, Identity());
        zone = till.GetComponent<OutputTableWorkSpace>();
        // Lets the till start, so a test finds the pay point in its initial, closed state.
        engine.Frame();
    }
    // Goes through clientPayTrigger without a check, so the till's template must have it set.
    bool PayPointOpen() const { return zone->clientPayTrigger->gameObject().activeSelf(); }

    GameObject& MakeCashier() {
        GameObject& c = scene().Create("Cashier");
        // The zone treats layer 14 as the cashier; here the body starts far off, and the test
        // decides when it arrives.
        c.set_layer(14);
        c.transform().set_position(kAway);
        c.AddComponent<Rigidbody>().isKinematic = true;
        c.AddComponent<CapsuleCollider>();
        return c;
    }

    Ref<OutputTableWorkSpace> zone;
};

TEST_F(Tills, ThePayPointIsOpenWhileThePlayerStandsAtTheTill) {
    ASSERT_TRUE(zone && zone->clientPayTrigger);
    EXPECT_FALSE(PayPointOpen());
    StandAt(zone->transform().position());
    engine.RunFrames(3);
    EXPECT_TRUE(PayPointOpen());
    StandAt(kAway);
    engine.RunFrames(3);
    EXPECT_FALSE(PayPointOpen());
}

TEST_F(Tills, AnArrivedCashierKeepsThePayPointOpenForGood) {
    GameObject& cashier = MakeCashier();
    cashier.transform().set_position(zone->transform().position());
    engine.RunFrames(3);
    EXPECT_TRUE(PayPointOpen());
    EXPECT_TRUE(zone->cashierIsIn);
    // Arrival also takes the cashier off layer 14 and switches off both the zone and its collider,
    // which is why nothing can close the pay point afterwards.
    EXPECT_EQ(cashier.layer(), 0);
    EXPECT_FALSE(zone->enabled());
    EXPECT_FALSE(zone->GetComponent<BoxCollider>()->enabled());

    // Both ways of closing it are tried: the cashier walks off, and the player comes and goes.
    cashier.transform().set_position(kAway);
    StandAt(zone->transform().position());
    engine.RunFrames(3);
    StandAt(kAway);
    engine.RunFrames(3);
    EXPECT_TRUE(PayPointOpen()) << "the zone no longer reacts to anything";
}

TEST_F(Tills, ThePlayerLeavingWhileTheCashierIsInLeavesThePayPointOpen) {
    StandAt(zone->transform().position());
    engine.RunFrames(3);
    // Set by hand, with no cashier in the scene, so the zone stays switched on and still handles
    // the player's leaving; the flag alone keeps the pay point open.
    zone->cashierIsIn = true;
    StandAt(kAway);
    engine.RunFrames(3);
    EXPECT_TRUE(PayPointOpen());
}

}  // namespace
