// The mesh as a scene authors it: floors and obstacles placed, turned and scaled by their
// objects, static obstacles, and rebuilding while agents walk.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navmesh.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/nav/navsystem.hpp"

using namespace engine;

namespace {

class NavSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { engine.SetFixedFrameTime(1.0f / 60.0f); }
    Scene& scene() { return engine.scene(); }
    NavFloor& Floor(Vector3 at, Vector3 size, float yaw = 0) {
        GameObject& o = scene().Create("Floor");
        o.transform().set_position(at);
        o.transform().set_eulerAngles({0, yaw, 0});
        NavFloor& f = o.AddComponent<NavFloor>();
        f.size = size;
        return f;
    }
    bool Path(Vector3 from, Vector3 to) {
        return NavMesh::CalculatePath(from, to, path) && path.status == NavPathStatus::Complete;
    }
    Engine engine;
    NavPath path;
};

}  // namespace

TEST_F(NavSceneTest, TurnedFloorIsWalkableAlongItsOwnLength) {
    // A 2 m wide, 20 m long walkway turned 45 degrees: from (-7, -7) to (7, 7).
    Floor({0, -0.05f, 0}, {2, 0.1f, 20}, 45);
    EXPECT_TRUE(Path({-6, 0, -6}, {6, 0, 6}));
    EXPECT_EQ(path.corners.size(), 2u);
    Vector3 p;
    EXPECT_FALSE(NavMesh::SamplePosition({6, 0, -6}, 1, p));  // across it, off the floor
    EXPECT_TRUE(NavMesh::SamplePosition({3, 0, 3}, 0.1f, p));
}

TEST_F(NavSceneTest, StaticObstacleTakesItsObjectsPoseAndScale) {
    Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    // A unit box scaled into a wall along its X, turned a quarter to run along Z at x = 0,
    // under a hall stretched along X: the hall's stretch thickens the wall (0.2 -> 0.4 m) and
    // leaves its length (9 m, from z = -5.5 to 3.5) alone.
    GameObject& parent = scene().Create("Hall");
    parent.transform().set_localScale({2, 1, 1});
    GameObject& w = scene().Create("Wall", &parent.transform());
    w.transform().set_localPosition({0, 1, -1});
    w.transform().set_localEulerAngles({0, 90, 0});
    w.transform().set_localScale({9, 2, 0.2f});
    NavStatic& s = w.AddComponent<NavStatic>();
    const NavShape shape = s.WorldShape();
    EXPECT_NEAR(shape.size.x, 9, 1e-4f);
    EXPECT_NEAR(shape.size.z, 0.4f, 1e-4f);
    EXPECT_NEAR(shape.center.z, -1, 1e-4f);
    ASSERT_TRUE(Path({-3, 0, 0}, {3, 0, 0}));
    float maxZ = -100;
    for (Vector3 c : path.corners) maxZ = std::max(maxZ, c.z);
    EXPECT_GT(maxZ, 3.5f + 0.3f);  // around the wall's near end, an agent radius off it
    EXPECT_LT(maxZ, 3.5f + 0.6f);
    EXPECT_GT(path.Length(), 9.5f);
}

TEST_F(NavSceneTest, SwitchingAStaticObstacleOffRebuildsTheMesh) {
    Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    GameObject& wall = scene().Create("Wall");
    wall.transform().set_position({0, 1, 0});
    NavStatic& s = wall.AddComponent<NavStatic>();
    s.size = {0.4f, 2, 20};
    EXPECT_FALSE(Path({-3, 0, 0}, {3, 0, 0}));  // the wall cuts the floor in two
    wall.SetActive(false);
    EXPECT_TRUE(Path({-3, 0, 0}, {3, 0, 0}));
    EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(NavSceneTest, CylinderObstacleFromAComponentIsWalkedAround) {
    Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    GameObject& pillar = scene().Create("Pillar");
    pillar.transform().set_position({0, 1, 0});
    NavObstacle& o = pillar.AddComponent<NavObstacle>();
    o.shape = NavShapeKind::Cylinder;
    o.radius = 1;
    o.height = 2;
    ASSERT_TRUE(Path({-5, 0, 0}, {5, 0, 0}));
    for (Vector3 c : path.corners) EXPECT_GE(Magnitude(Vector3(c.x, 0, c.z)), 1.3f);
    EXPECT_GT(path.corners.size(), 2u);
    o.carve = false;  // a non-carving obstacle changes nothing for the agents
    ASSERT_TRUE(Path({-5, 0, 0}, {5, 0, 0}));
    EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(NavSceneTest, RebuildWhileWalkingLetsAgentsCarryOn) {
    Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    GameObject& o = scene().Create("Agent");
    o.transform().set_position({-8, 0, 0});
    NavAgent& a = o.AddComponent<NavAgent>();
    a.SetDestination({8, 0, 0});
    engine.RunSeconds(1);
    const float x = o.transform().position().x;
    EXPECT_TRUE(scene().System<NavSystem>().Build());
    engine.RunSeconds(1);
    EXPECT_GT(o.transform().position().x, x + 2);
    engine.RunSeconds(5);
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
    EXPECT_LT(Magnitude(o.transform().position() - Vector3(8, 0, 0)), 1e-3f);
}

TEST_F(NavSceneTest, NewSceneStartsWithItsOwnMesh) {
    Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    EXPECT_TRUE(Path({-5, 0, 0}, {5, 0, 0}));
    engine.NewScene("Elsewhere");
    Floor({100, -0.05f, 0}, {10, 0.1f, 10});
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_TRUE(path.corners.empty());
    EXPECT_TRUE(Path({98, 0, 0}, {102, 0, 0}));
}

TEST_F(NavSceneTest, StaticObstacleThatGrowsIntoPlaceIsCutOutAtItsFinalSize) {
    // A counter bought in play: switched on flat (as a pop-up starts it), it grows to its full
    // height over a few frames; the mesh is built while it is still flat.
    Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    GameObject& counter = scene().Create("Counter");
    counter.SetActive(false);
    counter.transform().set_position({0, 0, 0});
    NavStatic& s = counter.AddComponent<NavStatic>();
    s.size = {0.4f, 1, 20};
    s.center = {0, 0.5f, 0};
    EXPECT_TRUE(Path({-3, 0, 0}, {3, 0, 0}));
    counter.transform().set_localScale({1, 0, 1});
    counter.SetActive(true);
    engine.RunFrames(1);
    for (int i = 1; i <= 10; ++i) {
        counter.transform().set_localScale({1, 0.1f * static_cast<float>(i), 1});
        engine.RunFrames(2);
    }
    engine.RunSeconds(1);
    EXPECT_FALSE(Path({-3, 0, 0}, {3, 0, 0}));  // the counter cuts the floor in two
    // Moved about later, a static obstacle stays where the mesh was built (until a rebuild).
    counter.transform().set_position({5, 0, 0});
    engine.RunSeconds(1);
    EXPECT_FALSE(Path({-3, 0, 0}, {3, 0, 0}));
}
