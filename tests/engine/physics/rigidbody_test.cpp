// Rigid bodies as the cafe uses them: items set down with only vertical movement free settle
// on each other, thrown packs fly and land, kinematic bodies push without being pushed, and
// resting bodies fall asleep and wake when what holds them goes.
#include <cmath>

#include "engine/core/registry.hpp"
#include "physics_fixture.hpp"

using namespace physics_test;

namespace {

// Drops, pushes, throws and puts to sleep bodies over a static floor, then compares where they end
// up with values worked out by hand. The fixture fixes the frame at 0.02 s with one physics step
// per frame, so 50 steps make one second and the expected numbers depend on that. Most bodies come
// from Item, which frees only vertical movement; tests that need more freedom replace its
// constraints before stepping. Two tests at the end of the file's plain TEST group work without
// the fixture, one on a lone body's authored field and one on engines it builds itself.
const RigidbodyConstraints kOnlyVertical = RigidbodyConstraints::FreezePositionX |
                                           RigidbodyConstraints::FreezePositionZ |
                                           RigidbodyConstraints::FreezeRotation;

// The floor has no Rigidbody, so it is static. It reaches 10 units from the origin along X and Z,
// and anything meant to land must start within that.
class Bodies : public PhysicsScene {
  public:
    // A floor whose top is at y = 0.
    void SetUp() override { Box(Object("Floor", {0, -0.5f, 0}), {20, 1, 20}); }
    // The default cube is 0.5 wide, so an item resting on the floor has its centre at y = 0.25,
    // the height many tests expect. Settings can still be changed through the returned body before
    // the first step.
    Rigidbody& Item(const std::string& name, Vector3 at, Vector3 size = Vector3(0.5f)) {
        GameObject& o = Object(name, at);
        Box(o, size);
        auto& b = o.AddComponent<Rigidbody>();
        b.constraints = kOnlyVertical;
        b.drag = 1;
        b.angularDrag = 1;
        return b;
    }
};

}  // namespace

TEST_F(Bodies, StackOfThreeItemsSettlesOnEachOtherWithOnlyVerticalMovement) {
    Rigidbody& a = Item("A", {0, 1, 0});
    // The small sideways offsets keep each item over the one below without lining them up, so a
    // sideways push out of a contact would show in X or Z.
    Rigidbody& b = Item("B", {0.05f, 2, 0.02f});
    Rigidbody& c = Item("C", {-0.05f, 3, 0});
    engine.RunSeconds(4);
    // The floor top is 0 and half an item is 0.25; each further item sits 0.5 higher.
    const float expected[] = {0.25f, 0.75f, 1.25f};
    const Vector3 start[] = {{0, 1, 0}, {0.05f, 2, 0.02f}, {-0.05f, 3, 0}};
    Rigidbody* items[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = items[i]->position();
        EXPECT_NEAR(expected[i], p.y, 2e-3f) << items[i]->gameObject().name;
        // Compared exactly, because a frozen axis must not change even by rounding.
        EXPECT_EQ(start[i].x, p.x) << "X is frozen";
        EXPECT_EQ(start[i].z, p.z) << "Z is frozen";
        EXPECT_TRUE(items[i]->rotation() == Quaternion(1, 0, 0, 0));
        EXPECT_LT(glm::length(items[i]->velocity), 1e-3f);
        EXPECT_TRUE(items[i]->IsSleeping()) << "a settled pile falls asleep";
    }
}

TEST_F(Bodies, ItemsSideBySideStayBesideEachOtherInsteadOfClimbing) {
    Rigidbody& left = Item("Left", {0, 0.25f, 0});
    Rigidbody& right = Item("Right", {0.45f, 0.25f, 0});  // overlapping its neighbour by 5 cm
    engine.RunSeconds(1);
    // Both items are frozen in X, so their overlap cannot be resolved. It must stay as it is
    // rather than lift one onto the other.
    EXPECT_NEAR(0.25f, left.position().y, 2e-3f);
    EXPECT_NEAR(0.25f, right.position().y, 2e-3f);
    EXPECT_EQ(0, left.position().x) << "X is frozen: no sideways push either";
    EXPECT_EQ(0.45f, right.position().x);
}

TEST_F(Bodies, PushBetweenTwoFreeBodiesSplitsByMass) {
    Rigidbody& heavy = Item("Heavy", {0, 3, 0});
    Rigidbody& light = Item("Light", {0.4f, 3, 0});  // overlapping by 10 cm
    // Movement is freed so the bodies can part, but rotation stays frozen so the whole correction
    // appears as a shift in position.
    heavy.constraints = light.constraints = RigidbodyConstraints::FreezeRotation;
    // Without gravity the height stays exactly 3, and one step shows the push alone.
    heavy.useGravity = light.useGravity = false;
    heavy.mass = 9;
    Step();
    // The heavy body is pushed towards negative X, hence the sign. Shares go by inverse mass: 1/9
    // against 1 splits the 0.1 overlap into 0.01 and 0.09.
    const float heavyMoved = -heavy.position().x, lightMoved = light.position().x - 0.4f;
    EXPECT_NEAR(0.1f, heavyMoved + lightMoved, 1e-4f) << "parted exactly";
    EXPECT_NEAR(0.01f, heavyMoved, 1e-4f) << "a tenth for the body nine times as heavy";
    EXPECT_EQ(3, heavy.position().y);
}

TEST_F(Bodies, ThrownBodyRisesLandsAndComesToRest) {
    GameObject& pack = Object("Pack", {0, 1, 0});
    Ball(pack, 0.2f);
    auto& body = pack.AddComponent<Rigidbody>();
    body.AddForce(glm::normalize(Vector3(1, 1, 0)) * 200.0f);
    // The starting values lie outside the expected range, so the first sample replaces both.
    float highest = 0, lowest = 10;
    // Height is sampled after each of the 150 steps, since a ball that sank into the floor and
    // came back up would look right at the end.
    for (int i = 0; i < 150; ++i) {
        Step();
        highest = std::max(highest, body.position().y);
        lowest = std::min(lowest, body.position().y);
    }
    EXPECT_GT(highest, 1.3f) << "a force of 200 over one step gives 4 m/s, up and forward";
    EXPECT_GT(lowest, 0.19f) << "it never sinks into the floor";
    EXPECT_NEAR(0.2f, body.position().y, 1e-3f);
    EXPECT_GT(body.position().x, 2.0f);
    EXPECT_LT(body.position().x, 4.0f) << "friction stops the slide";
    EXPECT_LT(glm::length(body.velocity), 1e-3f);
}

TEST_F(Bodies, ForceModesScaleByMassAndStepAsNamed) {
    struct Case {
        ForceMode mode;
        float velocity;  // after one step, for a push of 10 on a body of mass 2
    };
    // Worked for a 0.02 s step: Force gives 10 * 0.02 / 2 = 0.1, Acceleration leaves out the mass
    // and gives 0.2, Impulse leaves out the time and gives 10 / 2 = 5, and VelocityChange leaves
    // out both.
    const Case cases[] = {{ForceMode::Force, 0.1f},
                          {ForceMode::Acceleration, 0.2f},
                          {ForceMode::Impulse, 5.0f},
                          {ForceMode::VelocityChange, 10.0f}};
    float lane = 0;
    for (const Case& c : cases) {
        // Bodies from earlier cases are still drifting along X, so each case gets its own lane
        // along Z.
        lane += 10;
        GameObject& o = Object("Body", {0, 5, lane});
        Ball(o, 0.1f);
        auto& b = o.AddComponent<Rigidbody>();
        b.useGravity = false;
        b.mass = 2;
        b.AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(c.velocity, b.velocity.x, 1e-5f) << static_cast<int>(c.mode);
        // The position already moves with the new velocity in the step that applies the push: 0.1
        // * 0.02 = 0.002 for Force.
        EXPECT_NEAR(c.velocity * 0.02f, b.position().x, 1e-6f) << static_cast<int>(c.mode);
        Step();
        EXPECT_NEAR(c.velocity, b.velocity.x, 1e-5f) << "a force acts for one step only";
    }
}

TEST_F(Bodies, KinematicBodiesIgnoreForcesAndGravity) {
    GameObject& o = Object("Lift", {0, 3, 0});
    Box(o, Vector3(1));
    auto& b = o.AddComponent<Rigidbody>();
    // The Kinematic helper is not used because it also turns gravity off; here the flag alone has
    // to hold the body up.
    b.isKinematic = true;
    // If it were applied, this push would carry the body 2 units in the first step.
    b.AddForce({0, 100, 0}, ForceMode::VelocityChange);
    Step(10);
    EXPECT_EQ(Vector3(0, 3, 0), b.position());
}

TEST_F(Bodies, DragSlowsAFreeBody) {
    GameObject& o = Object("Puck", {0, 5, 0});
    Ball(o, 0.1f);
    auto& b = o.AddComponent<Rigidbody>();
    b.useGravity = false;
    b.drag = 1;
    b.velocity = {10, 0, 0};
    Step(50);
    // Each step divides the velocity by 1 + drag * 0.02 = 1.02, which leaves about 3.715 after 50
    // steps. Multiplying by 0.98 instead would give about 3.64, well outside the tolerance.
    EXPECT_NEAR(10.0f / std::pow(1.02f, 50.0f), b.velocity.x, 1e-3f);
}

TEST_F(Bodies, FrozenRotationStaysPutWhileFreeRotationTurns) {
    Rigidbody& frozen = Item("Frozen", {0, 3, 0});
    Rigidbody& free = Item("Free", {5, 3, 0});
    free.constraints = RigidbodyConstraints::None;
    frozen.useGravity = free.useGravity = false;
    // Angular drag is cleared because the 1 set by Item would slow the turn and spoil the
    // half-turn figure.
    frozen.angularDrag = free.angularDrag = 0;
    frozen.angularVelocity = free.angularVelocity = {0, 3.14159265f, 0};
    Step(50);  // one second: half a turn
    EXPECT_TRUE(frozen.rotation() == Quaternion(1, 0, 0, 0));
    EXPECT_NEAR(180.0f, glm::degrees(glm::angle(free.rotation())), 0.1f);
}

TEST_F(Bodies, KinematicBodyPushesADynamicOneAndGoesWhereItIsMoved) {
    GameObject& crate = Object("Crate", {0, 0.25f, 0});
    Box(crate, Vector3(0.5f));
    auto& pushed = crate.AddComponent<Rigidbody>();
    GameObject& lift = Object("Pusher", {-2, 0.5f, 0});
    Box(lift, Vector3(1));
    auto& pusher = Kinematic(lift);
    // The pusher advances 0.05 a step from x = -2 to 0. Its front face reaches the crate's side at
    // -0.25 on step 25, so the remaining 15 steps push.
    for (int i = 1; i <= 40; ++i) {
        pusher.MovePosition({-2 + 0.05f * static_cast<float>(i), 0.5f, 0});
        Step();
        // Checked on each step, so contact with the crate may not hold the pusher back even
        // briefly.
        EXPECT_NEAR(-2 + 0.05f * static_cast<float>(i), pusher.position().x, 1e-5f);
    }
    // The face ends at 0.5 and half the crate is 0.25, so its centre must reach 0.75.
    EXPECT_GE(pushed.position().x, 0.75f - 1e-3f) << "pushed clear of the pusher's face at x = 0.5";
    EXPECT_NEAR(0.25f, pushed.position().y, 2e-3f);
}

TEST_F(Bodies, SleepingItemFallsWhenItsSupportIsTakenAway) {
    Rigidbody& lower = Item("Lower", {0, 0.25f, 0});
    Rigidbody& upper = Item("Upper", {0, 0.75f, 0});
    engine.RunSeconds(2);
    // The upper item must really be asleep, or the fall would not show that losing its support
    // wakes it.
    ASSERT_TRUE(upper.IsSleeping());
    // Only the collider goes; the lower object and its body stay in the scene.
    lower.GetComponent<BoxCollider>()->set_enabled(false);
    engine.RunSeconds(1);
    EXPECT_NEAR(0.25f, upper.position().y, 2e-3f) << "it fell onto the floor";
    // Moved by hand (a tween, a new parent), a body goes on from where it was put.
    ASSERT_TRUE(upper.IsSleeping() || glm::length(upper.velocity) < 1e-3f);
    // This writes the transform directly instead of using MovePosition, and the body must take up
    // the new place and fall again.
    upper.transform().set_position({0, 2, 0});
    engine.RunSeconds(1.5);
    EXPECT_NEAR(0.25f, upper.position().y, 2e-3f);
    (void)lower;
}

TEST_F(Bodies, DestroyedSupportAlsoWakesWhatRestsOnIt) {
    Rigidbody& lower = Item("Lower", {0, 0.25f, 0});
    Rigidbody& upper = Item("Upper", {0, 0.75f, 0});
    engine.RunSeconds(2);
    ASSERT_TRUE(upper.IsSleeping());
    // Here the whole object goes, collider and body together, and the sleeper above must wake just
    // as it does for a disabled collider.
    scene().Destroy(lower.gameObject());
    engine.RunSeconds(1);
    EXPECT_NEAR(0.25f, upper.position().y, 2e-3f);
}

TEST_F(Bodies, MovePositionPutsADynamicBodyThereAtTheNextStep) {
    Rigidbody& item = Item("Item", {0, 0.25f, 0});
    Step(5);
    // X and Z are frozen by Item, yet the move goes through: the constraints do not stop
    // MovePosition.
    item.MovePosition({3, 2, 0});
    EXPECT_NEAR(0, item.position().x, 1e-6f) << "not before the step";
    Step();
    // The item is exactly at the target after the step, with no fall from gravity added in that
    // same step.
    EXPECT_NEAR(2, item.position().y, 1e-6f);
    EXPECT_EQ(3, item.position().x);
}

TEST_F(Bodies, RemovingTheRigidBodyEndsItsTriggerPairs) {
    GameObject& zone = Object("Zone", {0, 0.25f, 0});
    Box(zone, {2, 2, 2}, true);
    Listen(zone, "zone");
    Rigidbody& item = Item("Item", {0, 0.25f, 0});
    // The collider outlives the body, so it is fetched now; item must not be used once the body
    // has been destroyed.
    BoxCollider& itemCollider = *item.GetComponent<BoxCollider>();
    Step();
    // The floor also reaches into the zone but is not reported, since neither of the two has a
    // body.
    EXPECT_EQ((Lines{"zone: Enter Item", "zone: Stay Item"}), Take());
    EXPECT_EQ(&item, itemCollider.attachedRigidbody());
    scene().Destroy(item);
    Step();  // destroyed at the end of this frame
    // Destruction waits for the end of the frame, so that step still reported the pair. Its lines
    // are dropped to leave only the exit for the next step.
    Take();
    Step();
    EXPECT_EQ((Lines{"zone: Exit Item"}), Take())
        << "a static item in a static zone no longer reports";
    EXPECT_EQ(nullptr, itemCollider.attachedRigidbody());
    // Given a body again (as a station does when an item is set down), it reports again.
    itemCollider.gameObject().AddComponent<Rigidbody>().useGravity = false;
    Step();
    // The item has not moved, but its pair ended with the old body, so it starts again with an
    // Enter.
    EXPECT_EQ((Lines{"zone: Enter Item", "zone: Stay Item"}), Take());
}

TEST(BodyConstraints, AuthoredAsNamesJoinedByBars) {
    const TypeInfo* type = Registry::Get().Find("Rigidbody");
    ASSERT_NE(nullptr, type);
    const FieldInfo* field = type->FindField("constraints");
    ASSERT_TRUE(field && field->property && field->property->set);
    struct Case {
        const char* text;
        RigidbodyConstraints value;
        const char* saved;
    };
    // Saving does not repeat the authored text. Names come out in a fixed order with
    // FreezeRotation ahead of single position axes, spaces around bars are dropped, and flags that
    // together make a group are written as the group: FreezePosition|FreezeRotation becomes
    // FreezeAll.
    const Case cases[] = {
        {"None", RigidbodyConstraints::None, "None"},
        {"FreezeAll", RigidbodyConstraints::FreezeAll, "FreezeAll"},
        {"FreezePositionX|FreezePositionZ|FreezeRotation", kOnlyVertical,
         "FreezeRotation|FreezePositionX|FreezePositionZ"},
        {"FreezePositionY | FreezeRotationY",
         RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationY,
         "FreezePositionY|FreezeRotationY"},
        {"FreezePosition|FreezeRotation", RigidbodyConstraints::FreezeAll, "FreezeAll"},
    };
    Rigidbody body;
    for (const Case& c : cases) {
        field->property->set(&body, Json(c.text));
        EXPECT_EQ(c.value, body.constraints) << c.text;
        EXPECT_EQ(Json(c.saved), field->property->get(&body)) << c.text;
    }
    // An unknown name is refused, and so is a bar with no name after it.
    for (const char* bad : {"FreezeEverything", "FreezePositionX|", ""})
        EXPECT_THROW(field->property->set(&body, Json(bad)), ContentError) << bad;
}

TEST(BodyDeterminism, SameSceneGivesTheSamePositionsBitForBit) {
    // Each run builds its own engine and scene, so the second matches only if nothing left by the
    // first affects it.
    auto run = [] {
        Engine engine;
        engine.SetFixedFrameTime(0.02f);
        Scene& s = engine.scene();
        GameObject& floor = s.Create("Floor");
        floor.transform().set_position({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().set_size({20, 1, 20});
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            GameObject& o = s.Create("Pack");
            // Three columns only 0.1 apart with boxes 0.3 wide make the packs collide, so contact
            // handling is covered too. Pack 7, for example, starts at (0.1, 3.1, 0) and is pushed
            // with (0, 60, 90).
            o.transform().set_position(
                {0.1f * static_cast<float>(i % 3), 1 + 0.3f * static_cast<float>(i), 0});
            o.AddComponent<BoxCollider>().set_size(Vector3(0.3f));
            auto& b = o.AddComponent<Rigidbody>();
            b.AddForce(Vector3(static_cast<float>(i % 5) - 2, 1, static_cast<float>(i % 4) - 1.5f) *
                       60.0f);
            bodies.push_back(&b);
        }
        engine.RunSeconds(3);
        // Positions are copied out by value because the bodies die with the engine when the lambda
        // returns.
        std::vector<Vector3> out;
        out.reserve(bodies.size());
        for (Rigidbody* b : bodies) out.push_back(b->position());
        return out;
    };
    // The vectors are compared without a tolerance, so a difference in rounding or in the order of
    // contacts fails the test.
    EXPECT_EQ(run(), run());
}

TEST_F(Bodies, BodyPutToSleepHangsUntilSomethingWakesIt) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> wake;
    };
    // The last two cases call no wake function or force: assigning a new velocity or new
    // constraints has to be enough.
    const Case cases[] = {
        {"WakeUp", [](Rigidbody& b) { b.WakeUp(); }},
        {"a force",
         [](Rigidbody& b) {
             b.AddForce({0, -1, 0});
         }},
        {"a velocity written",
         [](Rigidbody& b) {
             b.velocity = {0, -0.1f, 0};
         }},
        {"its constraints freed", [](Rigidbody& b) { b.constraints = RigidbodyConstraints::None; }},
    };
    float lane = 0;
    for (const Case& c : cases) {
        lane += 2;  // side by side on the floor
        Rigidbody& item = Item(c.name, {lane, 2, 0});
        // Put to sleep before its first step, the item has no speed yet and must hang at exactly 2
        // for ten steps.
        item.Sleep();
        Step(10);
        EXPECT_EQ(2, item.position().y) << c.name;
        c.wake(item);
        // Falling all the way to the floor shows that the body stays awake under gravity, not
        // merely that it moved once.
        engine.RunSeconds(1.5);
        EXPECT_NEAR(0.25f, item.position().y, 2e-3f) << c.name;
    }
}
