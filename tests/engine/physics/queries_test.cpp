// Rays, sphere casts and overlap tests against the scene's colliders: the resource magnet's
// upward sphere cast against a layer mask, nearest-first ordering, triggers on request, and
// colliders moved since the last physics step.
#include <cmath>

#include "engine/physics/physics.hpp"
#include "physics_fixture.hpp"

using namespace physics_test;

namespace {

// Places small boxes on chosen layers and asks the static Physics functions what a ray, a moving
// sphere or a resting sphere meets. Most tests never step the engine, so the queries must see
// objects that were only just created. Hits are compared by object name and in order, which checks
// sorting as well as filtering. The final test runs without this fixture, on an engine that has no
// colliders.
class Queries : public PhysicsScene {
  public:
    // The box is 0.3 wide, so its faces lie 0.15 from the given centre; that is the 0.15 in the
    // expected distances.
    GameObject& Thing(const std::string& name, Vector3 at, int layer, bool trigger = false) {
        GameObject& o = Object(name, at);
        o.set_layer(layer);
        Box(o, Vector3(0.3f), trigger);
        return o;
    }
    // Keeps the order of the hits, so comparing the names also checks how the query sorted them.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        out.reserve(hits.size());
        for (auto& h : hits) out.push_back(h.gameObject()->name);
        return out;
    }
};

}  // namespace

TEST_F(Queries, SphereCastFindsTheNearestColliderOnTheMaskedLayers) {
    Thing("Plate", {0, 1, 0}, 0);
    Thing("Coins", {0, 4, 0}, 11);
    Thing("Wood", {0, 3, 0}, 15);
    RaycastHit hit;
    // The distance is how far the sphere's centre travels: 4 - 0.15 - 0.5 = 3.35. The point is on
    // the box's lower face at 3.85, and the normal points back down towards the caster.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, vec::up, 12, LayerMask::Of({11}), hit));
    EXPECT_EQ("Coins", hit.gameObject()->name) << "the plate and the wood are on other layers";
    EXPECT_NEAR(4 - 0.15f - 0.5f, hit.distance, 1e-4f);
    EXPECT_NEAR(3.85f, hit.point.y, 1e-4f);
    EXPECT_NEAR(-1, hit.normal.y, 1e-4f);
    // With layer 15 added, the wood at height 3 beats the coins at 4, although it was created
    // after them.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, vec::up, 12, LayerMask::Of({11, 15}), hit));
    EXPECT_EQ("Wood", hit.gameObject()->name);
    // The coins need 3.35 of travel and the cast stops at 3.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, vec::up, 3, LayerMask::Of({11}), hit))
        << "out of reach";
}

TEST_F(Queries, MagnetCastListsEveryHitNearestFirst) {
    // The magnet: radius 6 straight up over 12 units from the picker, layers 7, 11, 15, 17.
    Thing("Near coins", {2, 1, 0}, 11);
    Thing("Near wood", {-1, 2, 1}, 15);
    Thing("High box", {0, 13, 0}, 17);
    Thing("Far coins", {20, 5, 0}, 11);
    Thing("Floor prop", {1, 0, 1}, 0);
    Thing("Zone", {0, 9, 3}, 7, true);
    const LayerMask pickable = LayerMask::Of({7, 11, 15, 17});
    const auto hits = Physics::SphereCastAll({0, 0, 0}, 6, vec::up, 12, pickable);
    // Both near items start inside the sphere and tie at distance 0, so they are expected in
    // creation order. The zone is met after about 3.57 units and the high box after 6.85. The far
    // coins lie outside the radius, and the prop's layer 0 is not in the mask.
    EXPECT_EQ((std::vector<std::string>{"Near coins", "Near wood", "Zone", "High box"}),
              Names(hits));
    ASSERT_EQ(4u, hits.size());
    EXPECT_EQ(0, hits[0].distance) << "already inside the sphere at the start";
    EXPECT_NEAR(13 - 0.15f - 6, hits[3].distance, 1e-4f);
    // Without this argument the cast above counted the trigger zone; with Ignore only the zone
    // drops out.
    const auto solid =
        Physics::SphereCastAll({0, 0, 0}, 6, vec::up, 12, pickable, QueryTriggers::Ignore);
    EXPECT_EQ((std::vector<std::string>{"Near coins", "Near wood", "High box"}), Names(solid));
}

TEST_F(Queries, RaycastSeesCollidersMovedSinceTheLastStep) {
    GameObject& box = Thing("Crate", {0, 0, 5}, 0);
    Step();
    // No step follows the move, so the query itself has to pick up the new place: the first ray
    // goes through the old spot and must miss.
    box.transform().set_position({3, 0, 5});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, vec::forward, 100, Physics::kAllLayers, hit));
    ASSERT_TRUE(Physics::Raycast(Ray{{3, 0, 0}, vec::forward}, 100, Physics::kAllLayers, hit));
    EXPECT_NEAR(5 - 0.15f, hit.distance, 1e-5f);
    EXPECT_EQ(&box, hit.gameObject());
    // Disabling the collider must also reach the next query without a step.
    box.GetComponent<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(Physics::Raycast(Ray{{3, 0, 0}, vec::forward}, 100, Physics::kAllLayers, hit));
}

TEST_F(Queries, RayStartingInsideAZoneHitsWhatLiesBeyondIt) {
    GameObject& zone = Object("Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    Thing("Wall", {0, 0, 5}, 0);
    RaycastHit hit;
    // The ray begins at the centre of the zone and passes over it, although it crosses the zone's
    // far face at z = 2 before reaching the wall.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, vec::forward, 100, Physics::kAllLayers, hit));
    EXPECT_EQ("Wall", hit.gameObject()->name);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.1f, vec::forward, 100, Physics::kAllLayers, hit));
    EXPECT_EQ("Zone", hit.gameObject()->name) << "a sphere cast does count what it starts in";
    EXPECT_EQ(0, hit.distance);
}

TEST_F(Queries, OverlapSphereListsCollidersInJoinOrderTouchingIncluded) {
    Thing("B", {1, 0, 0}, 0);
    Thing("A", {-1, 0, 0}, 0);
    Thing("Touching", {0, 0.65f, 0}, 0);  // its face is exactly at the sphere's top
    Thing("Apart", {0, 3, 0}, 0);
    auto names = [](float radius) {
        std::vector<std::string> out;
        // The results are listed as returned, unsorted, since their order is part of what is
        // tested.
        for (Collider* c : Physics::OverlapSphere({0, 0, 0}, radius, Physics::kAllLayers))
            out.push_back(c->name());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"Touching"}), names(0.5f));
    // B and A have their inner faces at 1 - 0.15 = 0.85, so a radius of 0.84 just misses them and
    // 0.85 just touches. They are then listed before the nearer Touching because they were created
    // first.
    EXPECT_EQ((std::vector<std::string>{"Touching"}), names(0.84f));
    EXPECT_EQ((std::vector<std::string>{"B", "A", "Touching"}), names(0.85f));
    EXPECT_FALSE(Physics::CheckSphere({0, 10, 0}, 1));
}

TEST_F(Queries, MeaninglessQueriesFindNothing) {
    // The crate stands in the path of the forward queries, so one wrongly accepted would have
    // something to hit. The endless ray at the end proves it can be reached.
    Thing("Crate", {0, 0, 2}, 0);
    RaycastHit hit;
    const float nan = std::nanf("");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 10, Physics::kAllLayers, hit))
        << "no direction";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {nan, 0, 1}, 10, Physics::kAllLayers, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.1f, vec::forward, -1, Physics::kAllLayers, hit));
    EXPECT_TRUE(Physics::OverlapSphere({nan, 0, 0}, 1).empty());
    EXPECT_TRUE(
        Physics::Raycast({0, 0, 0}, vec::forward, Physics::kInfinity, Physics::kAllLayers, hit))
        << "an endless ray still hits";
}

TEST(QueriesWithoutPhysics, SceneWithoutCollidersAnswersNothing) {
    Engine engine;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, vec::up, 10, Physics::kAllLayers, hit));
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 1, vec::up, 10, Physics::kAllLayers).empty());
    // Checked after the queries, so a physics system created by either of them would show up here.
    EXPECT_EQ(nullptr, engine.scene().FindSystem<PhysicsSystem>()) << "asking made no physics";
}
