// Many colliders at once: the trigger reports match a brute-force check of every pair on every
// step, while the physics tests only the pairs that lie near each other and leaves resting
// and static colliders where they are filed.
#include <map>
#include <random>
#include <set>

#include "physics_fixture.hpp"

using namespace physics_test;

namespace {

// Keeps the set of colliders this trigger's object has been told are inside it.
struct Occupants : Behaviour {
    std::set<const Collider*> inside;
    std::set<const Collider*> stayedThisStep;
    int mistakes = 0;
    void OnTriggerEnter(Collider& other) override {
        if (!inside.insert(&other).second) ++mistakes;  // entered twice
    }
    void OnTriggerStay(Collider& other) override {
        if (!inside.count(&other)) ++mistakes;  // stays without an enter
        stayedThisStep.insert(&other);
    }
    void OnTriggerExit(Collider& other) override {
        if (!inside.erase(&other)) ++mistakes;  // left without being in
    }
};

// Moves its object around a circle each frame, as a walking customer would.
struct Walker : Behaviour {
    Vector3 centre{0, 0, 0};
    float radius = 1, speed = 1, phase = 0;
    Rigidbody* body = nullptr;
    void Update() override {
        phase += speed * Time::deltaTime();
        body->MovePosition(centre + Vector3(std::cos(phase) * radius, 0, std::sin(phase) * radius));
    }
};

}  // namespace

TEST_F(PhysicsScene, ManyCollidersReportExactlyTheOverlappingPairs) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    Box(Object("Floor", {0, -0.5f, 0}), {120, 1, 120});
    // Shelves and tables: 1600 static boxes.
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 40; ++z)
            Box(Object("Shelf", {-40 + 2.0f * x, 0.4f, -40 + 2.0f * z}), {0.8f, 0.8f, 0.8f});
    // Zones: 50 static triggers.
    std::vector<BoxCollider*> zones;
    for (int i = 0; i < 50; ++i) {
        GameObject& z = Object("Zone", {-40 + 80 * unit(rng), 1, -40 + 80 * unit(rng)});
        zones.push_back(&Box(z, {1 + 3 * unit(rng), 2, 1 + 3 * unit(rng)}, true));
        z.AddComponent<Occupants>();
    }
    // Walkers: 120 kinematic bodies going round; every fourth carries a trigger sensor.
    std::vector<Collider*> movers;
    for (int i = 0; i < 120; ++i) {
        const Vector3 centre(-40 + 80 * unit(rng), 1.2f, -40 + 80 * unit(rng));
        const float radius = 1 + 4 * unit(rng);
        GameObject& w = Object("Walker", centre + Vector3(radius, 0, 0));
        movers.push_back(&Ball(w, 0.4f, i % 4 == 0));
        auto& body = Kinematic(w);
        auto& walk = w.AddComponent<Walker>();
        walk.body = &body;
        walk.centre = centre;
        walk.radius = radius;
        walk.speed = 0.5f + 2 * unit(rng);
        if (i % 4 == 0) w.AddComponent<Occupants>();
    }
    // Dropped items: 40 dynamic boxes falling onto the shelves and the floor.
    for (int i = 0; i < 40; ++i) {
        GameObject& item =
            Object("Item", {-40 + 80 * unit(rng), 2 + 2 * unit(rng), -40 + 80 * unit(rng)});
        movers.push_back(&Box(item, Vector3(0.3f)));
        item.AddComponent<Rigidbody>();
    }

    std::vector<Collider*> all = scene().FindObjectsOfType<Collider>();
    ASSERT_EQ(1 + 1600 + 50 + 120 + 40u, all.size());
    for (int step = 0; step < 120; ++step) {
        for (Occupants* o : scene().FindObjectsOfType<Occupants>()) o->stayedThisStep.clear();
        Step();
        // Every trigger against every collider, by the rules, from the shapes as they are now.
        std::map<const Collider*, std::set<const Collider*>> expected;
        std::vector<WorldShape> shapes;
        shapes.reserve(all.size());
        for (Collider* c : all) shapes.push_back(c->worldShape());
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i]->isTrigger()) continue;
            for (std::size_t j = 0; j < all.size(); ++j) {
                if (i == j) continue;
                Rigidbody *bt = all[i]->attachedRigidbody(), *bc = all[j]->attachedRigidbody();
                if ((!bt && !bc) || bt == bc) continue;
                if (Overlap(shapes[i], shapes[j])) expected[all[i]].insert(all[j]);
            }
        }
        for (Occupants* o : scene().FindObjectsOfType<Occupants>()) {
            const Collider* own = o->GetComponent<Collider>();
            const auto& want = expected[own];
            ASSERT_EQ(want, o->inside) << "step " << step;
            ASSERT_EQ(want, o->stayedThisStep) << "step " << step;
            ASSERT_EQ(0, o->mistakes);
        }
        const auto& stats = physics().stats();
        // 80 triggers against 1811 colliders would be over 140000 tests by brute force.
        EXPECT_LT(stats.exactTests, 1000) << "step " << step;
        // Only what moves is read again (a falling item twice: moved, then pushed out); the
        // 1600 shelves never are, once they have joined.
        if (step > 0) {
            EXPECT_LE(stats.reread, 120 + 2 * 40) << "step " << step;
        }
    }
    int pairs = 0;
    for (Occupants* o : scene().FindObjectsOfType<Occupants>())
        pairs += static_cast<int>(o->inside.size());
    EXPECT_GT(pairs, 10) << "the walk brings walkers into zones";
}
