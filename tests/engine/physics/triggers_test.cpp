// Trigger zones as the cafe's behaviours see them: enter, stay and exit once per physics step,
// only where a rigid body takes part, and the reports that enabling, disabling, activating and
// destroying colliders inside a zone give.
#include "physics_fixture.hpp"

using namespace physics_test;

namespace {

using Triggers = ZoneAndPlayer;

}  // namespace

TEST_F(Triggers, EnterThenStayEveryStepThenExitOnce) {
    Step();
    EXPECT_TRUE(Take().empty());
    PlayerTo({0.5f, 0, 0});
    Step();
    EXPECT_EQ((Lines{"zone: Enter Player", "player: Enter Zone", "zone: Stay Player",
                     "player: Stay Zone"}),
              Take());
    Step(3);
    EXPECT_EQ(6u, Take().size()) << "a stay for each side on each step";
    PlayerTo({5, 0, 0});
    Step();
    EXPECT_EQ((Lines{"zone: Exit Player", "player: Exit Zone"}), Take());
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, TwoStaticCollidersNeverReportUntilOneGetsABody) {
    GameObject& floor = Object("Floor", {0, -1, 0});
    Box(floor, {10, 1, 10});
    Listen(floor, "floor");
    Step(2);
    EXPECT_TRUE(Take().empty()) << "the zone stands on the floor: both static";
    Kinematic(floor);
    Step();
    EXPECT_EQ(
        (Lines{"zone: Enter Floor", "floor: Enter Zone", "zone: Stay Floor", "floor: Stay Zone"}),
        Take());
}

TEST_F(Triggers, ColliderBelowARigidBodyReportsToTheBodyObjectToo) {
    GameObject& cart = Object("Cart", {5, 0, 0});
    cart.AddComponent<Rigidbody>().useGravity = false;
    Listen(cart, "cart");
    GameObject& basket = Object("Basket", {5, 0, 0}, &cart.transform());
    Box(basket, {0.5f, 0.5f, 0.5f});
    Listen(basket, "basket");
    cart.transform().set_position({0, 0, 0});
    Step();
    EXPECT_EQ((Lines{"zone: Enter Basket", "basket: Enter Zone", "cart: Enter Zone",
                     "zone: Stay Basket", "basket: Stay Zone", "cart: Stay Zone"}),
              Take());
}

TEST_F(Triggers, CollidersOfOneBodyNeverReportEachOther) {
    GameObject& sensor = Object("Sensor", {5, 0, 0}, &playerObject->transform());
    Ball(sensor, 1.0f, true);
    Listen(sensor, "sensor");
    Step(2);
    EXPECT_TRUE(Take().empty()) << "the sensor and the player's ball are parts of one body";
}

TEST_F(Triggers, DisabledBehaviourHearsNothing) {
    PlayerTo({0, 0, 0});
    playerObject->GetComponent<Journal>()->set_enabled(false);
    Step();
    EXPECT_EQ((Lines{"zone: Enter Player", "zone: Stay Player"}), Take());
}

TEST_F(Triggers, ReenabledTriggerReportsEnterForWhatIsAlreadyInside) {
    PlayerTo({0, 0, 0});
    Step(2);
    Take();
    zone->set_enabled(false);
    EXPECT_EQ((Lines{"zone: Exit Player", "player: Exit Zone"}), Take())
        << "the exit comes at once";
    Step();
    EXPECT_TRUE(Take().empty());
    zone->set_enabled(true);
    EXPECT_TRUE(Take().empty()) << "the enter waits for the next physics step";
    Step();
    EXPECT_EQ((Lines{"zone: Enter Player", "player: Enter Zone", "zone: Stay Player",
                     "player: Stay Zone"}),
              Take());
}

TEST_F(Triggers, ObjectActivatedInsideATriggerReportsEnter) {
    playerObject->SetActive(false);
    PlayerTo({0, 0, 0});
    Step(2);
    EXPECT_TRUE(Take().empty());
    playerObject->SetActive(true);
    Step();
    EXPECT_EQ((Lines{"zone: Enter Player", "player: Enter Zone", "zone: Stay Player",
                     "player: Stay Zone"}),
              Take());
}

TEST_F(Triggers, ColliderLeavingInsideAZoneReportsExitToWhatRemains) {
    struct Case {
        const char* name;
        std::function<void(Triggers&)> leave;
        bool atEndOfFrame;  // a destruction happens when the frame ends
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"collider disabled",
         [](Triggers& t) { t.player->set_enabled(false); },
         false,
         {"zone: Exit Player", "player: Exit Zone"}},
        {"object deactivated",
         [](Triggers& t) { t.playerObject->SetActive(false); },
         false,
         {"zone: Exit Player"}},
        {"object destroyed",
         [](Triggers& t) { t.scene().Destroy(*t.playerObject); },
         true,
         {"zone: Exit Player"}},
        {"collider destroyed",
         [](Triggers& t) { t.scene().Destroy(*t.player); },
         true,
         {"zone: Exit Player", "player: Exit Zone"}},
        {"zone's object destroyed",
         [](Triggers& t) { t.scene().Destroy(*t.zoneObject); },
         true,
         {"player: Exit Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        Take();
        engine.NewScene();
        SetUp();
        PlayerTo({0, 0, 0});
        Step(2);
        Take();
        c.leave(*this);
        if (c.atEndOfFrame) {
            EXPECT_TRUE(Take().empty());
            engine.Frame();
        }
        Lines got = Take();
        // Reports of the step in that same frame come before the destruction at its end.
        if (c.atEndOfFrame) got.erase(got.begin(), got.begin() + 2);
        EXPECT_EQ(c.expected, got);
        Step(2);
        EXPECT_TRUE(Take().empty()) << "nothing more once it has left";
    }
}

TEST_F(Triggers, ReportsComeExitsFirstThenEntersThenStaysInJoinOrder) {
    GameObject& second = Object("Second", {10, 0, 0});
    Box(second, {2, 2, 2}, true);
    Listen(second, "second");
    PlayerTo({0, 0, 0});
    Step();
    Take();
    // The player steps from the first zone into the second as a crate lands in the first.
    GameObject& crate = Object("Crate", {0, 0, 0});
    Box(crate, {0.5f, 0.5f, 0.5f});
    Kinematic(crate);
    PlayerTo({10, 0, 0});
    Step();
    EXPECT_EQ((Lines{"zone: Exit Player", "player: Exit Zone", "zone: Enter Crate",
                     "second: Enter Player", "player: Enter Second", "zone: Stay Crate",
                     "second: Stay Player", "player: Stay Second"}),
              Take());
}

TEST_F(Triggers, BehaviourMayDisableAndDestroyThingsInsideAReport) {
    GameObject& second = Object("Second", {0, 0, 0});
    Box(second, {2, 2, 2}, true);
    Listen(second, "second");
    GameObject& spare = Object("Spare", {0, 0, 0});
    Ball(spare, 0.2f);
    Kinematic(spare);
    // The first zone, on its first contact with the player, switches the player's collider
    // off and destroys the spare.
    zoneObject->GetComponent<Journal>()->onReport = [&](const std::string& kind, Collider& other) {
        if (kind == "Enter" && other.gameObject().name == "Player") {
            player->set_enabled(false);
            scene().Destroy(spare);
        }
    };
    PlayerTo({0, 0, 0});
    Step();
    // The player's enter stops halfway; its enter into the second zone never goes out, so
    // neither does an exit from it. The spare goes at the end of the frame.
    EXPECT_EQ((Lines{"zone: Enter Player", "zone: Exit Player", "player: Exit Zone",
                     "zone: Enter Spare", "second: Enter Spare", "zone: Stay Spare",
                     "second: Stay Spare", "zone: Exit Spare", "second: Exit Spare"}),
              Take());
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, TurningATriggerSolidOrIgnoringALayerEndsThePair) {
    PlayerTo({0, 0, 0});
    Step();
    Take();
    zone->set_isTrigger(false);
    Step();
    EXPECT_EQ((Lines{"zone: Exit Player", "player: Exit Zone"}), Take());
    zone->set_isTrigger(true);
    Step();
    EXPECT_EQ(4u, Take().size());
    physics().IgnoreLayerCollision(0, 3);
    Step();
    EXPECT_EQ((Lines{"zone: Exit Player", "player: Exit Zone"}), Take());
}

TEST_F(Triggers, UnloadingTheSceneSendsNoReports) {
    PlayerTo({0, 0, 0});
    Step();
    Take();
    engine.NewScene();
    EXPECT_TRUE(Take().empty());
}

namespace {

// Hears only the edges of a stay: the zone leaves it out of the stays, never of the edges.
struct EdgesOnly : Behaviour {
    explicit EdgesOnly(std::vector<std::string>* out) : out(out) {}
    std::vector<std::string>* out;
    void OnTriggerEnter(Collider& other) override {
        out->push_back("edges: Enter " + other.gameObject().name);
    }
    void OnTriggerExit(Collider& other) override {
        out->push_back("edges: Exit " + other.gameObject().name);
    }
};

}  // namespace

TEST_F(Triggers, BehaviourWithoutAStayStepStillHearsEveryEnterAndExitInComponentOrder) {
    auto& edges = zoneObject->AddComponent<EdgesOnly>(&log);
    for (int round = 0; round < 2; ++round) {
        PlayerTo({0.5f, 0, 0});
        Step();
        EXPECT_EQ((Lines{"zone: Enter Player", "edges: Enter Player", "player: Enter Zone",
                         "zone: Stay Player", "player: Stay Zone"}),
                  Take());
        EXPECT_TRUE(edges.lacksStep(Behaviour::kTriggerStay));
        Step(2);
        EXPECT_EQ((Lines{"zone: Stay Player", "player: Stay Zone", "zone: Stay Player",
                         "player: Stay Zone"}),
                  Take());
        PlayerTo({5, 0, 0});
        Step();
        EXPECT_EQ((Lines{"zone: Exit Player", "edges: Exit Player", "player: Exit Zone"}), Take());
    }
    Journal* journal = zoneObject->GetComponent<Journal>();
    ASSERT_NE(nullptr, journal);
    EXPECT_FALSE(journal->lacksStep(Behaviour::kTriggerStay));
}

TEST_F(Triggers, StaysFollowPairsThatComeAndGoAndReachListenersAddedLater) {
    // Two crates resting in the zone; neither listens at first.
    GameObject& first = Object("First", {0.2f, 0, 0});
    Box(first, {0.4f, 0.4f, 0.4f});
    Kinematic(first);
    Step(3);
    EXPECT_EQ(
        (Lines{"zone: Enter First", "zone: Stay First", "zone: Stay First", "zone: Stay First"}),
        Take());
    GameObject& second = Object("Second", {-0.2f, 0, 0});
    Box(second, {0.4f, 0.4f, 0.4f});
    Kinematic(second);
    Step(2);
    EXPECT_EQ((Lines{"zone: Enter Second", "zone: Stay First", "zone: Stay Second",
                     "zone: Stay First", "zone: Stay Second"}),
              Take());
    // A listener put on a crate that heard nothing so far hears the very next stay.
    Journal& ears = Listen(second, "second");
    Step();
    EXPECT_EQ((Lines{"zone: Stay First", "zone: Stay Second", "second: Stay Zone"}), Take());
    // Taken away and replaced by one that hears only the edges, then by a listener again.
    scene().Destroy(ears);  // gone at the end of the frame
    Step();
    Take();
    Step();
    EXPECT_EQ((Lines{"zone: Stay First", "zone: Stay Second"}), Take());
    second.AddComponent<EdgesOnly>(&log);
    Step(2);
    Take();
    Listen(second, "again");
    Step();
    EXPECT_EQ((Lines{"zone: Stay First", "zone: Stay Second", "again: Stay Zone"}), Take());
    // The first crate leaves: its stays end, the second's go on.
    first.transform().set_position({5, 5, 5});
    Step(2);
    EXPECT_EQ((Lines{"zone: Exit First", "zone: Stay Second", "again: Stay Zone",
                     "zone: Stay Second", "again: Stay Zone"}),
              Take());
}

namespace {

// Puts a listener on `guest` when anything enters its zone.
struct Welcome : Behaviour {
    Welcome(std::vector<std::string>* out, GameObject* guest) : out(out), guest(guest) {}
    std::vector<std::string>* out;
    GameObject* guest;
    void OnTriggerEnter(Collider&) override { guest->AddComponent<Journal>(out, "guest"); }
};

}  // namespace

TEST_F(Triggers, StaysNoOneHearsAreLeftOutUntilSomeoneMayHearThem) {
    // A shelf's zone that hears only the edges; in it a crate's lid and a pack, neither of
    // which listens; a cart that listens, standing apart.
    GameObject& shelf = Object("Shelf", {10, 0, 0});
    Box(shelf, {2, 2, 2}, true);
    shelf.AddComponent<EdgesOnly>(&log);
    GameObject& crate = Object("Crate", {10, 0, 0});
    Kinematic(crate);
    GameObject& lid = Object("Lid", {10, 0.5f, 0}, &crate.transform());
    Box(lid, {0.4f, 0.2f, 0.4f});
    GameObject& pack = Object("Pack", {10, -0.5f, 0});
    Box(pack, {0.3f, 0.1f, 0.3f});
    Kinematic(pack);
    GameObject& cart = Object("Cart", {20, 5, 0});
    Kinematic(cart);
    Listen(cart, "cart");
    Step(3);
    EXPECT_EQ((Lines{"edges: Enter Lid", "edges: Enter Pack"}), Take());
    // The lid, still where it was, goes over to the cart's body: the cart hears its stays.
    lid.transform().SetParent(&cart.transform());
    Step(2);
    EXPECT_EQ((Lines{"cart: Stay Shelf", "cart: Stay Shelf"}), Take());
    // A listener put on the pack hears the very next stay.
    Listen(pack, "pack");
    Step();
    EXPECT_EQ((Lines{"cart: Stay Shelf", "pack: Stay Shelf"}), Take());
    // A box that no one hears rests in the zone; a bell elsewhere, rung in a later step, puts a
    // listener on it from its enter report: the box's stay of that same step is heard.
    GameObject& box = Object("Box", {10.5f, 0, 0});
    Box(box, {0.2f, 0.2f, 0.2f});
    Kinematic(box);
    GameObject& bell = Object("Bell", {-10, 0, 0});
    Box(bell, {1, 1, 1}, true);
    bell.AddComponent<Welcome>(&log, &box);
    GameObject& ringer = Object("Ringer", {-20, 0, 0});
    Box(ringer, {0.5f, 0.5f, 0.5f});
    Kinematic(ringer);
    Step(3);
    EXPECT_EQ((Lines{"edges: Enter Box", "cart: Stay Shelf", "pack: Stay Shelf", "cart: Stay Shelf",
                     "pack: Stay Shelf", "cart: Stay Shelf", "pack: Stay Shelf"}),
              Take());
    ringer.transform().set_position({-10, 0, 0});
    Step();
    EXPECT_EQ((Lines{"cart: Stay Shelf", "pack: Stay Shelf", "guest: Stay Shelf"}), Take());
}
