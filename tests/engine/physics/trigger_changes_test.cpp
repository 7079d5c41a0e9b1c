// Trigger pairs of colliders that did not move keep what they were from step to step; these
// tests change everything a script can change about a collider while nothing else moves, and
// check that the reports follow at the next step all the same.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <set>

#include "engine/core/registry.hpp"
#include "physics_fixture.hpp"

using namespace physics_test;

namespace {

// Puts a zone and a player's ball into a scene, changes something between two steps, and compares
// the lines their listeners wrote with the expected ones, order included. Take hands over the
// lines written since the last call, so where it is called decides which moment a line is charged
// to. The table test runs many cases in one fixture and calls Restart before each, so that no
// collider or line carries over. Later tests count the shape tests spent on still pairs and change
// the scene from inside a report. The last one makes random changes and works out afresh after
// each step which colliders should be touching.
class TriggerChanges : public ZoneAndPlayer {
  public:
    // Googletest calls SetUp once per test, but the table needs a fresh scene for each case. Take
    // runs after TearDown to drop lines left from the previous case, and NewScene has to come
    // before SetUp, which fills the scene.
    void Restart() {
        TearDown();
        Take();
        engine.NewScene();
        SetUp();
    }
};

// The step that brings a pair together reports Enter and Stay in that same step, with both Enter
// lines ahead of the Stay lines.
const Lines kEnter = {"zone: Enter Player", "player: Enter Zone", "zone: Stay Player",
                      "player: Stay Zone"};
const Lines kStay = {"zone: Stay Player", "player: Stay Zone"};
// A pair that parts gets no Stay in the step of its Exit.
const Lines kExit = {"zone: Exit Player", "player: Exit Zone"};

}  // namespace

// Each case is checked at three moments: straight after the change, after the next step and after
// the one following. This tells a late or repeated report from a correct one.
TEST_F(TriggerChanges, ChangesToStillCollidersReportAtTheNextStep) {
    struct Case {
        const char* name;
        Vector3 playerAt;                             // where the player stands throughout
        // May be empty, and the loop tests for that before calling it. The change below is called
        // without a test, so each case must give one.
        std::function<void(TriggerChanges&)> before;  // set up, then two steps
        std::function<void(TriggerChanges&)> change;  // between steps, nothing else moves
        // Switching a collider off reports its exits inside the call itself, while moves, sizes
        // and layers say nothing until a step runs.
        Lines now;    // reports of the change itself, before the next step
        Lines step;   // the next step
        // Shows that a report comes once and the pair then settles. It is also where a removed
        // body shows: Destroy waits for the end of the frame, so the next step still reports Stay
        // and the Exit follows one step later.
        Lines after;  // the one after that
    };
    const std::vector<Case> cases = {
        {"static zone moved onto the player by a script",
         {5, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             t.zoneObject->transform().set_position({5, 0, 0});
         },
         {},
         kEnter,
         kStay},
        {"static zone moved away from the player",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             t.zoneObject->transform().set_position({20, 0, 0});
         },
         {},
         kExit,
         {}},
        {"zone grown to reach the player",
         {2, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // The near face moves from x 1 to x 2, right where the player's centre stands.
             t.zone->set_size({4, 2, 2});
         },
         {},
         kEnter,
         kStay},
        {"zone shrunk away from the player",
         {0.9f, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // The half width drops from 1 to 0.1, which leaves a gap of 0.8 to the player's
             // centre at 0.9.
             t.zone->set_size({0.2f, 2, 2});
         },
         {},
         kExit,
         {}},
        {"zone grown to reach the player after a size that was not a number",
         {2, 0, 0},
         [](TriggerChanges& t) {
             // NaN compares unequal to everything, itself included. Two steps run with this size,
             // and the proper size set afterwards must still take effect.
             t.zone->set_size({std::nanf(""), 2, 2});
         },
         [](TriggerChanges& t) {
             t.zone->set_size({4, 2, 2});
         },
         {},
         kEnter,
         kStay},
        {"zone's centre moved onto the player",
         {5, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // Only the collider's offset changes. The object's transform stays where it was, so
             // watching poses alone would miss this.
             t.zone->set_center({5, 0, 0});
         },
         {},
         kEnter,
         kStay},
        {"player's ball grown into the zone",
         {5, 0, 0},
         nullptr,
         [](TriggerChanges& t) { t.player->set_radius(4.5f); },
         {},
         kEnter,
         kStay},
        {"parent of the zone moved",
         {5, 0, 0},
         [](TriggerChanges& t) {
             GameObject& stand = t.Object("Stand", {0, 0, 0});
             t.zoneObject->transform().SetParent(&stand.transform());
         },
         [](TriggerChanges& t) {
             // The zone is carried along by its parent; nothing is written to its own transform or
             // collider.
             t.scene().Find("Stand")->transform().set_position({5, 0, 0});
         },
         {},
         kEnter,
         kStay},
        {"grandparent of the zone turned",
         {0, 0, 4},
         [](TriggerChanges& t) {
             GameObject& stand = t.Object("Stand", {0, 0, 0});
             GameObject& arm = t.Object("Arm", {4, 0, 0}, &stand.transform());
             // Passing false keeps the local pose instead of the world pose, so the zone lands on
             // the arm at (4, 0, 0).
             t.zoneObject->transform().SetParent(&arm.transform(), false);
         },
         [](TriggerChanges& t) {
             // Turning by -90 degrees about y takes (4, 0, 0) to (0, 0, 4), onto the player. The
             // change sits two levels above the zone.
             t.scene().Find("Stand")->transform().set_eulerAngles({0, -90, 0});
         },
         {},
         kEnter,
         kStay},
        {"parent of the player's body moved",
         {0, 0, 0},
         [](TriggerChanges& t) {
             GameObject& cart = t.Object("Cart", {0, 0, 0});
             t.playerObject->transform().SetParent(&cart.transform());
         },
         [](TriggerChanges& t) {
             t.scene().Find("Cart")->transform().set_position({9, 0, 0});
         },
         {},
         kExit,
         {}},
        {"player's layer changed to one the zone ignores",
         {0, 0, 0},
         [](TriggerChanges& t) { t.physics().IgnoreLayerCollision(0, 4); },
         [](TriggerChanges& t) { t.playerObject->set_layer(4); },
         {},
         kExit,
         {}},
        {"layers that were ignored meet again",
         {0, 0, 0},
         [](TriggerChanges& t) { t.physics().IgnoreLayerCollision(0, 3); },
         [](TriggerChanges& t) { t.physics().IgnoreLayerCollision(0, 3, false); },
         {},
         kEnter,
         kStay},
        {"zone turned solid",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) { t.zone->set_isTrigger(false); },
         {},
         kExit,
         {}},
        {"player turned into a trigger of its own",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) { t.player->set_isTrigger(true); },
         {},
         kStay,
         kStay},
        {"player's collider switched off and on again at once",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // Off and on again is not the same as no change: the exits come at once from the
             // first call, and the next step reports a fresh Enter.
             t.player->set_enabled(false);
             t.player->set_enabled(true);
         },
         kExit,
         kEnter,
         kStay},
        {"zone switched off and on again at once",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             t.zone->set_enabled(false);
             t.zone->set_enabled(true);
         },
         kExit,
         kEnter,
         kStay},
        {"player's body taken away: two static colliders",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) { t.scene().Destroy(*t.playerObject->GetComponent<Rigidbody>()); },
         {},
         kStay,
         kExit},
        {"zone given a body of its own while the player stands still",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) { t.Kinematic(*t.zoneObject); },
         {},
         kStay,
         kStay},
        {"player's object switched off and on again at once",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // Only the zone hears this exit, since the player's own listener is switched off
             // together with its object.
             t.playerObject->SetActive(false);
             t.playerObject->SetActive(true);
         },
         {"zone: Exit Player"},
         kEnter,
         kStay},
        {"zone switched off, moved onto the player and switched on",
         {5, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // The pair doesn't touch beforehand, so switching off reports nothing. The move
             // happens while the collider is off and must count once it is back.
             t.zone->set_enabled(false);
             t.zoneObject->transform().set_position({5, 0, 0});
             t.zone->set_enabled(true);
         },
         {},
         kEnter,
         kStay},
        {"zone's object switched off while its stand moved under the player",
         {5, 0, 0},
         [](TriggerChanges& t) {
             GameObject& stand = t.Object("Stand", {0, 0, 0});
             t.zoneObject->transform().SetParent(&stand.transform());
         },
         [](TriggerChanges& t) {
             // The stand moves while the zone's object is inactive, so the zone has to take up its
             // new pose when it returns.
             t.zoneObject->SetActive(false);
             t.scene().Find("Stand")->transform().set_position({5, 0, 0});
             t.zoneObject->SetActive(true);
         },
         {},
         kEnter,
         kStay},
        {"zone's size written by its name, as scripts and tuning do",
         {2, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             const FieldInfo* size = Registry::Get().TypeOf(*t.zone)->FindField("size");
             // A failed ASSERT inside a lambda leaves only the lambda. The case then carries on
             // and also fails at the missing Enter.
             ASSERT_TRUE(size && size->property && size->property->set);
             // Writes through the property's setter, so a change made by name has to be noticed
             // just like a call to set_size.
             size->property->set(static_cast<Component*>(t.zone), Json::array({4, 2, 2}));
         },
         {},
         kEnter,
         kStay},
        {"zone's size set and set back before the step",
         {2, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // Only the state at the step counts: the larger size would have reached the player,
             // but it is gone before anything looks.
             t.zone->set_size({4, 2, 2});
             t.zone->set_size({2, 2, 2});
         },
         {},
         {},
         {}},
        {"player's layer set to one the zone ignores and back",
         {0, 0, 0},
         [](TriggerChanges& t) { t.physics().IgnoreLayerCollision(0, 4); },
         [](TriggerChanges& t) {
             // The pair is allowed again by the time of the step, so it goes on with Stay and has
             // no Exit and Enter in between.
             t.playerObject->set_layer(4);
             t.playerObject->set_layer(3);
         },
         {},
         kStay,
         kStay},
        {"zone made on the player",
         {5, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // Shares its name and its listener's label with the first zone, so the usual lines
             // fit. The first zone is still at the origin, out of the player's reach.
             GameObject& second = t.Object("Zone", {5, 0, 0});
             t.Box(second, {2, 2, 2}, true);
             t.Listen(second, "zone");
         },
         {},
         kEnter,
         kStay},
        {"zone destroyed round the player",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) { t.scene().Destroy(*t.zoneObject); },
         {},
         {"zone: Stay Player", "player: Stay Zone", "player: Exit Zone"},
         {}},
        {"zone moved away and switched off, and a new zone on the player takes its place",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             t.zoneObject->transform().set_position({20, 0, 0});
             t.zone->set_enabled(false);
             // The new zone stands exactly where the old one was, with the same name. It must
             // start with its own Enter and not inherit the old pair.
             GameObject& second = t.Object("Zone", {0, 0, 0});
             t.Box(second, {2, 2, 2}, true);
             t.Listen(second, "zone");
         },
         kExit,
         kEnter,
         kStay},
        {"player left and another collider took its place far away",
         {0, 0, 0},
         nullptr,
         [](TriggerChanges& t) {
             // The crate is made right after the player's collider goes and is far from the zone,
             // so a report about it would mean that the old pair was handed on to it.
             t.player->set_enabled(false);
             GameObject& crate = t.Object("Crate", {30, 0, 0});
             t.Box(crate, {1, 1, 1});
             t.Kinematic(crate);
         },
         kExit,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        playerObject->transform().set_position(c.playerAt);
        if (c.before) c.before(*this);
        // The first step reports any Enter and the second lets the pair settle into Stay. The Take
        // that follows throws these lines away.
        Step(2);
        Take();
        c.change(*this);
        // Taken before the step, so that lines written by the change itself are kept apart from
        // those of the step.
        EXPECT_EQ(c.now, Take()) << "at once";
        Step();
        EXPECT_EQ(c.step, Take()) << "at the next step";
        Step();
        EXPECT_EQ(c.after, Take()) << "at the step after";
    }
}

// Guards the saving for still pairs: a pair is kept and reported without testing its shapes again.
TEST_F(TriggerChanges, PairsOfTwoStillCollidersCostNoShapeTests) {
    playerObject->transform().set_position({0, 0, 0});
    Step(2);
    // The pair is still counted although the latest step tested no shapes for it.
    EXPECT_EQ(1, physics().stats().triggerPairs);
    EXPECT_EQ(0, physics().stats().exactTests) << "neither the zone nor the player moved";
    // A move that stays within the zone still costs one test, because only the shapes can tell
    // whether the pair still touches.
    playerObject->transform().set_position({0.5f, 0, 0});
    Step();
    EXPECT_EQ(1, physics().stats().exactTests);
    // A pose written again unchanged is no move.
    playerObject->transform().set_position({0.5f, 0, 0});
    // Both poses are written with the values they already have, so a write alone must not count as
    // a move.
    zoneObject->transform().set_position({0, 0, 0});
    Step();
    EXPECT_EQ(0, physics().stats().exactTests);
}

TEST_F(TriggerChanges, ColliderDestroyedInsideAReportLeavesNoPairBehind) {
    // A second zone over the first; the first, told the player entered, destroys the player
    // and makes a crate far away.
    GameObject& second = Object("Second", {0, 0, 0});
    Box(second, {2, 2, 2}, true);
    Listen(second, "second");
    zoneObject->GetComponent<Journal>()->onReport = [&](const std::string& kind, Collider& other) {
        // The crate enters this zone too at the end of the test. Without the check on the name,
        // that report would destroy the player a second time and make another crate.
        if (kind != "Enter" || other.gameObject().name != "Player") return;
        scene().Destroy(*playerObject);
        GameObject& crate = Object("Crate", {20, 0, 0});
        Box(crate, {1, 1, 1});
        // The zones have no body, so the crate needs one to form pairs with them.
        Kinematic(crate);
        Listen(crate, "crate");
    };
    playerObject->transform().set_position({0, 0, 0});
    Step();
    // Destroy only takes effect at the end of the frame, so the second zone still reports the
    // player's Enter and all Stay lines come. The exits are heard by the zones alone, as the
    // player is gone by then.
    EXPECT_EQ((Lines{"zone: Enter Player", "player: Enter Zone", "second: Enter Player",
                     "player: Enter Second", "zone: Stay Player", "player: Stay Zone",
                     "second: Stay Player", "player: Stay Second", "zone: Exit Player",
                     "second: Exit Player"}),
              Take())
        << "the player goes at the end of the frame";
    Step(2);
    EXPECT_TRUE(Take().empty()) << "the crate is far away";
    // Brings the crate to where the player was. Both zones must report it from Enter on, as a
    // collider they have not met before.
    scene().Find("Crate")->transform().set_position({0, 0, 0});
    Step();
    EXPECT_EQ((Lines{"zone: Enter Crate", "crate: Enter Zone", "second: Enter Crate",
                     "crate: Enter Second", "zone: Stay Crate", "crate: Stay Zone",
                     "second: Stay Crate", "crate: Stay Second"}),
              Take());
}

TEST_F(TriggerChanges, BodyPushedIntoAZoneWithoutMovingItselfIsReported) {
    // A crate floating still, and a cart that runs into it and shoves it into the zone: the
    // crate never moves by its own speed, only by the pushes.
    GameObject& crateObject = Object("Crate", {3, 0, 0});
    Box(crateObject, {0.5f, 0.5f, 0.5f});
    // Without gravity nothing but the cart moves the crate, so it stays level with the zone.
    crateObject.AddComponent<Rigidbody>().useGravity = false;
    GameObject& cart = Object("Cart", {4, 0, 0});
    Box(cart, {1, 1, 1});
    Rigidbody& cartBody = Kinematic(cart);
    bool entered = false;
    zoneObject->GetComponent<Journal>()->onReport = [&](const std::string& kind, Collider& o) {
        // Once true it stays true, and the loop below ends as soon as the crate has entered.
        entered = entered || (kind == "Enter" && o.gameObject().name == "Crate");
    };
    for (int i = 0; i < 100 && !entered; ++i) {
        // Each step aims 0.05 to the left of where the cart is now, so 100 steps carry it at most
        // 5 units, from x 4 to -1.
        cartBody.MovePosition(cart.transform().position() - Vector3(0.05f, 0, 0));
        Step();
    }
    EXPECT_TRUE(entered) << "the crate is now at x " << crateObject.transform().position().x;
    // The pushes shift the crate's position without giving it speed. Reports that relied on
    // velocity to notice a move would miss it.
    EXPECT_EQ(Vector3(0), crateObject.GetComponent<Rigidbody>()->velocity);
}

namespace {

// Keeps the colliders its object has been told are touching it, and may switch off or destroy
// what enters (as a zone that takes in what is brought to it).
struct Tally : Behaviour {
    // The test follows these pointers to their objects after each step, so a destroyed collider
    // must have left through an exit by then.
    std::set<const Collider*> inside;
    // Emptied by the test before each step, so it holds the stays of one step only.
    std::set<const Collider*> stayed;
    // Counts reports out of turn: a second Enter, a Stay without an Enter, or an Exit without one.
    int mistakes = 0;
    int takeEvery = 0;  // takes every n-th collider that enters; 0: none
    int entered = 0;
    // The collider is noted before it is taken, because switching it off brings its exit at once,
    // inside this very call. With takeEvery at 3, the third to enter is destroyed, the sixth
    // switched off, the ninth destroyed, and so on.
    void OnTriggerEnter(Collider& other) override {
        if (!inside.insert(&other).second) ++mistakes;
        if (takeEvery > 0 && ++entered % takeEvery == 0) {
            if (entered % (2 * takeEvery) == 0)
                other.set_enabled(false);
            else
                scene().Destroy(other.gameObject());
        }
    }
    void OnTriggerStay(Collider& other) override {
        if (!inside.count(&other)) ++mistakes;
        stayed.insert(&other);
    }
    void OnTriggerExit(Collider& other) override {
        // An enter cut short by switching this collider off inside it still ends in an exit.
        if (!inside.erase(&other) && GetComponent<Collider>()->isActiveAndEnabled()) ++mistakes;
    }
    // Switched off with its object, it hears no exits: it starts afresh when back.
    void OnDisable() override { inside.clear(); }
    Scene& scene() { return *gameObject().scene(); }
};

}  // namespace

// A script keeps changing still colliders (moving, resizing, switching, re-layering,
// re-parenting them, giving and taking bodies) while walkers move about; after every step each
// object has been told exactly the colliders that touch it by the rules.
TEST_F(PhysicsScene, ScriptedChangesToStillCollidersAreAllReported) {
    // The fixed seed repeats the same run each time with one standard library. Another library's
    // distributions may draw different values from it.
    std::mt19937 rng(7);
    auto unit = [&] { return std::uniform_real_distribution<float>(0, 1)(rng); };
    // The list must not be empty, as size() - 1 would wrap round. The reference returned is good
    // only until the list grows.
    auto pick = [&](auto& list) -> auto& {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
    };
    // Walkers are on layer 3, so a still object switched to layer 5 drops out of their reach.
    physics().IgnoreLayerCollision(5, 3);
    // The height is fixed at 1, so that objects spread over the 20 by 20 square can meet.
    auto spot = [&] { return Vector3(-10 + 20 * unit(), 1, -10 + 20 * unit()); };
    // Plain pointers are enough here: stands have no collider to be taken by, and no change
    // destroys them.
    std::vector<GameObject*> stands;
    stands.reserve(6);
    for (int i = 0; i < 6; ++i) stands.push_back(&Object("Stand", spot()));
    auto tally = [](GameObject& o, int takeEvery) {
        o.AddComponent<Tally>().takeEvery = takeEvery;
    };
    // Still colliders: zones and shelves, some on stands.
    auto makeStill = [&](int i) {
        // The number alone settles the kind. Number 5 is a trigger ball that takes every third
        // collider, 10 is a solid box that also takes, and 15 is a trigger box on a stand.
        Transform* parent = i % 3 == 0 ? &pick(stands)->transform() : nullptr;
        GameObject& o = Object(i % 2 ? "Zone" : "Shelf", spot(), parent);
        if (i % 4 == 1)
            Ball(o, 0.5f + unit(), true);
        else
            Box(o, Vector3(0.5f + 2 * unit(), 1, 0.5f + 2 * unit()), i % 2 == 1);
        tally(o, i % 5 == 0 ? 3 : 0);
        return &o;
    };
    // A Ref equals null once its object is destroyed, which is how the list is cleaned after each
    // step.
    std::vector<Ref<GameObject>> still;
    still.reserve(40);
    for (int i = 0; i < 40; ++i) still.emplace_back(makeStill(i));
    // Walkers on kinematic bodies, every third with a trigger sensor.
    for (int i = 0; i < 12; ++i) {
        GameObject& w = Object("Walker", spot());
        w.set_layer(3);
        Ball(w, 0.4f, i % 3 == 0);
        // Still colliders start without bodies, so it is the walkers' bodies that first make pairs
        // possible.
        auto& body = Kinematic(w);
        tally(w, 0);
        struct Walk : Behaviour {
            Rigidbody* body = nullptr;
            Vector3 centre{0, 0, 0};
            float phase = 0;
            void Update() override {
                phase += Time::deltaTime();
                // At phase 0 the target is already 3 units from the centre, so a walker's first
                // move is a jump out to the circle.
                body->MovePosition(centre + Vector3(std::cos(phase) * 3, 0, std::sin(phase) * 3));
            }
        };
        auto& walk = w.AddComponent<Walk>();
        // Update uses the body without a null check, so it is set before the first step runs.
        walk.body = &body;
        walk.centre = w.transform().position();
    }

    // Objects whose body goes at the end of this frame: the step saw them with it, and their
    // pairs answer to the new rules from the next step on.
    std::set<const GameObject*> unbodied;
    std::vector<std::function<void()>> changes = {
        [&] { pick(still)->transform().set_position(spot()); },
        [&] { pick(stands)->transform().set_position(spot()); },
        [&] {
            pick(stands)->transform().Rotate({0, 40, 0});
        },
        [&] {
            // Balls have no BoxCollider, so picking one changes nothing. The factor lies between
            // 0.5 and 1.5 and builds up over repeated picks.
            if (auto* b = pick(still)->GetComponent<BoxCollider>())
                b->set_size(b->size() * (0.5f + unit()));
        },
        [&] {
            if (auto* s = pick(still)->GetComponent<SphereCollider>()) s->set_radius(0.3f + unit());
        },
        [&] { pick(still)->GetComponent<Collider>()->set_center(Vector3(unit(), 0, unit())); },
        [&] {
            Collider* c = pick(still)->GetComponent<Collider>();
            c->set_enabled(!c->enabled());
        },
        [&] {
            GameObject* o = pick(still).get();
            o->SetActive(!o->activeSelf());
        },
        [&] {
            Collider* c = pick(still)->GetComponent<Collider>();
            c->set_isTrigger(!c->isTrigger());
        },
        [&] {
            // Moves between layers 0 and 5. Layer 5 ignores the walkers, and whether 5 meets 0 is
            // itself switched by a later change.
            GameObject* o = pick(still).get();
            o->set_layer(o->layer() == 5 ? 0 : 5);
        },
        [&] {
            GameObject* o = pick(still).get();
            o->transform().SetParent(o->transform().parent() ? nullptr
                                                             : &pick(stands)->transform());
        },
        [&] {
            GameObject* o = pick(still).get();
            if (auto* b = o->GetComponent<Rigidbody>()) {
                scene().Destroy(*b);
                // The body is still there during the coming step but gone when the rules are
                // checked, so the object is left out of the comparison this once.
                unbodied.insert(o);
            } else {
                Kinematic(*o);
            }
        },
        [&] {
            scene().Destroy(*pick(still));
            // The list's length serves as the next number, so replacements go through the
            // different kinds too.
            still.emplace_back(makeStill(static_cast<int>(still.size())));
        },
        [&] { physics().IgnoreLayerCollision(5, 0, !physics().GetIgnoreLayerCollision(5, 0)); },
    };

    int pairs = 0;
    for (int step = 0; step < 300; ++step) {
        // Bodies removed last time are gone by now, so their objects are compared again from this
        // step on.
        unbodied.clear();
        const std::size_t count = 1 + rng() % 3;
        for (std::size_t k = 0; k < count; ++k) pick(changes)();
        // Passing true includes inactive objects, so one that is switched back on doesn't bring
        // old stays with it.
        for (Tally* t : scene().FindObjectsOfType<Tally>(true)) t->stayed.clear();
        Step();
        // What was destroyed went at the end of the frame.
        still.erase(std::remove(still.begin(), still.end(), nullptr), still.end());
        // Every pair by the rules, from the shapes as they are now.
        std::vector<Collider*> all;
        for (Collider* c : scene().FindObjectsOfType<Collider>())
            if (c->isActiveAndEnabled()) all.push_back(c);
        // States the rules independently of the engine's pair keeping: at least one trigger, at
        // least one body, not both on the same body, and layers that meet. Only then are the
        // shapes compared.
        auto touching = [&](Collider& a, Collider& b) {
            if (!a.isTrigger() && !b.isTrigger()) return false;
            Rigidbody *ba = a.attachedRigidbody(), *bb = b.attachedRigidbody();
            if ((!ba && !bb) || ba == bb) return false;
            if (!physics().LayersInteract(a.gameObject().layer(), b.gameObject().layer()))
                return false;
            const WorldShape sa = a.worldShape(), sb = b.worldShape();
            // The trigger's shape goes first. With two triggers either order may find the overlap,
            // so the result doesn't hang on which one is named first.
            if (a.isTrigger() && b.isTrigger()) return Overlap(sa, sb) || Overlap(sb, sa);
            return a.isTrigger() ? Overlap(sa, sb) : Overlap(sb, sa);
        };
        auto settled = [&](const Collider* c) { return !unbodied.count(&c->gameObject()); };
        for (Tally* t : scene().FindObjectsOfType<Tally>()) {
            Collider* own = t->GetComponent<Collider>();
            // The step reported this object while it had its body, and the rules now see it
            // without one. It is skipped here and filtered out of the others' sets below.
            if (!settled(own)) continue;
            std::set<const Collider*> want, got;
            // A collider that is off must have heard all its exits, so the wanted set stays empty
            // for it.
            if (own->isActiveAndEnabled())
                for (Collider* other : all)
                    if (other != own && settled(other) && touching(*own, *other))
                        want.insert(other);
            std::copy_if(t->inside.begin(), t->inside.end(), std::inserter(got, got.end()),
                         settled);
            ASSERT_EQ(want, got) << "step " << step << ", " << t->gameObject().name;
            // Looks at the unfiltered set, so pairs whose body is just going must have had their
            // Stay in this step as well.
            for (const Collider* c : t->inside)
                ASSERT_TRUE(t->stayed.count(c)) << "step " << step << ": every pair stays";
            ASSERT_EQ(0, t->mistakes) << "step " << step;
            // Both sides of a touching pair keep a Tally, so one pair usually adds two per step.
            pairs += static_cast<int>(want.size());
        }
    }
    // Without this a run in which nothing ever met would pass, as empty sets are equal.
    EXPECT_GT(pairs, 300) << "the walk and the changes bring many colliders together";
}
