// Floors and static obstacles switched on and off while agents walk, as when a bought building
// shows its floor: only the tiles under them are built again, and the agents go on as after a
// full build.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navmesh.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/nav/navsystem.hpp"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A west and an east floor 12 m apart, and a bridge between them (switched off at first).
class NavSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetFixedFrameTime(kFrame);
        Floor({-12, -0.05f, 0}, {12, 0.1f, 20});
        Floor({12, -0.05f, 0}, {12, 0.1f, 20});
        bridge = &Floor({0, -0.05f, 4}, {13, 0.1f, 3});
        bridge->SetActive(false);
    }
    Scene& scene() { return engine.scene(); }
    NavSystem& nav() { return scene().System<NavSystem>(); }
    GameObject& Floor(Vector3 center, Vector3 size) {
        GameObject& o = scene().Create("Floor");
        NavFloor& f = o.AddComponent<NavFloor>();
        f.center = center;
        f.size = size;
        return o;
    }
    GameObject& Block(Vector3 at, Vector3 size) {
        GameObject& o = scene().Create("Block");
        o.transform().set_position(at);
        o.AddComponent<NavStatic>().size = size;
        return o;
    }
    NavAgent& Agent(Vector3 at) {
        GameObject& o = scene().Create("Agent");
        o.transform().set_position(at);
        return o.AddComponent<NavAgent>();
    }
    static Vector3 At(const NavAgent& a) { return a.transform().position(); }
    static bool Standing(const NavAgent& a) {
        return !a.pathPending() && a.velocity() == Vector3(0, 0, 0);
    }
    // Runs frames until `done` holds (checked after each frame) or `seconds` have passed.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            engine.Frame();
            if (done()) return true;
        }
        return false;
    }
    Engine engine;
    GameObject* bridge = nullptr;
};

}  // namespace

TEST_F(NavSwitchTest, FloorSwitchedOnOpensTheWayForAgentsBoundAcrossIt) {
    // One walks toward the west floor's edge, as near as it gets to where it is sent; the
    // other has stood there since.
    NavAgent& waiting = Agent({-10, 0, 4});
    waiting.SetDestination({10, 0, 4});
    ASSERT_TRUE(RunUntil([&] { return Standing(waiting); }, 10));
    EXPECT_NEAR(At(waiting).x, -6.4f, 0.15f);
    NavAgent& walking = Agent({-16, 0, 4});
    walking.SetDestination({12, 0, 4});
    engine.RunSeconds(1);
    ASSERT_GT(Magnitude(walking.velocity()), 0);
    const unsigned generation = nav().world().generation();

    bridge->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return Standing(walking); }, 10));
    EXPECT_LT(Magnitude(At(walking) - Vector3(12, 0, 4)), 1e-3f);
#ifndef __EMSCRIPTEN__
    // Only the tiles the bridge reaches; the web build's navigation builds a changed scene anew.
    EXPECT_EQ(nav().world().generation(), generation) << "the whole mesh was built again";
    EXPECT_LT(nav().world().rebuiltTiles(), nav().world().tileCount());
#else
    (void)generation;
#endif
    // Arrived as near as it could, the other stays until it is sent again.
    EXPECT_NEAR(At(waiting).x, -6.4f, 0.15f);
    waiting.SetDestination({10, 0, 4});
    ASSERT_TRUE(RunUntil([&] { return Standing(waiting); }, 10));
    EXPECT_LT(Magnitude(At(waiting) - Vector3(10, 0, 4)), 1e-3f);
}

TEST_F(NavSwitchTest, FloorSwitchedOffTurnsAWalkingAgentBackToTheEdge) {
    bridge->SetActive(true);
    NavAgent& a = Agent({-16, 0, 4});
    a.SetDestination({10, 0, 4});
    engine.RunSeconds(1);
    ASSERT_LT(At(a).x, -9.0f);
    ASSERT_GT(Magnitude(a.velocity()), 0);

    bridge->SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return Standing(a); }, 10));
    EXPECT_NEAR(At(a).x, -6.4f, 0.15f);
}

TEST_F(NavSwitchTest, AgentOnTheSwitchedOffFloorIsTakenOffTheMeshUntilItReturns) {
    bridge->SetActive(true);
    NavAgent& a = Agent({0, 0, 4});
    ASSERT_TRUE(a.isOnNavMesh());
    bridge->SetActive(false);
    engine.Frame();
    EXPECT_FALSE(a.isOnNavMesh());  // the nearest floor is 6 m away
    EXPECT_EQ(At(a), Vector3(0, 0, 4));

    bridge->SetActive(true);
    engine.Frame();
    EXPECT_TRUE(a.isOnNavMesh());
    a.SetDestination({10, 0, 4});
    ASSERT_TRUE(RunUntil([&] { return Standing(a); }, 10));
    EXPECT_LT(Magnitude(At(a) - Vector3(10, 0, 4)), 1e-3f);
}

TEST_F(NavSwitchTest, AgentsWalkOnThroughTilesBuiltAgainUnderThem) {
    struct Case {
        const char* what;
        Vector3 at, size;
        bool across;  // stands in the agent's way
    };
    const Case cases[] = {
        {"beside the way", {-12, 1, -6}, {2, 2, 0.5f}, false},
        {"across the way", {-12, 1, -1}, {0.4f, 2, 6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavAgent& a = Agent({-16, 0, -1});
        a.SetDestination({-8, 0, -1});
        engine.RunSeconds(0.5);
        ASSERT_LT(At(a).x, -13.0f);
        GameObject& block = Block(c.at, c.size);
        bool inside = false;
        float walked = 0;
        Vector3 last = At(a);
        const float straight = Magnitude(Vector3(-8, 0, -1) - last);
        ASSERT_TRUE(RunUntil(
            [&] {
                const Vector3 p = At(a);
                inside = inside || (std::abs(p.x - c.at.x) < c.size.x / 2 &&
                                    std::abs(p.z - c.at.z) < c.size.z / 2);
                walked += Magnitude(p - last);
                last = p;
                return Standing(a);
            },
            10));
        EXPECT_FALSE(inside);
        EXPECT_LT(Magnitude(At(a) - Vector3(-8, 0, -1)), 1e-3f);
        if (c.across)
            EXPECT_GT(walked, straight + 2);  // round one end of the block
        else
            EXPECT_NEAR(walked, straight, 0.01f);
        Destroy(block);
        Destroy(a.gameObject());
        engine.Frame();
    }
}

TEST_F(NavSwitchTest, ObstacleSwitchedOnWithTheFloorIsCarvedIntoIt) {
    // A building shows its floor and, in the same frame, the obstacle standing on it.
    Vector3 p;
    ASSERT_FALSE(NavMesh::SamplePosition({0, 0, 4}, 0.5f, p));
    bridge->SetActive(true);
    GameObject& crate = scene().Create("Crate");
    crate.transform().set_position({0, 0.5f, 4});
    crate.AddComponent<NavObstacle>().size = {1, 1, 1};
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 4}, 0.5f, p)) << "the crate is not carved";
    EXPECT_TRUE(NavMesh::SamplePosition({-3, 0, 4}, 0.5f, p));
}

TEST_F(NavSwitchTest, SwitchedFloorIsBuiltATilePerFrameAndAWarpSeesItWhole) {
    NavAgent& a = Agent({-16, 0, 4});
    ASSERT_TRUE(a.isOnNavMesh());
    NavSystem& nav = scene().System<NavSystem>();
    bridge->SetActive(true);
    engine.Frame();
    // A frame step builds one of the bridge's tiles; the others wait for the next frames, and a
    // path query meanwhile finds its way on the mesh the agents walk.
    EXPECT_EQ(nav.world().rebuiltTiles(), nav.tilesPerFrame);
    const int waiting = nav.world().waitingTiles();
    EXPECT_GT(waiting, 0);
    NavPath path;
    NavMesh::CalculatePath({-8, 0, 4}, {8, 0, 4}, path);
    EXPECT_NE(path.status, NavPathStatus::Complete);
    EXPECT_EQ(nav.world().waitingTiles(), waiting);
    int frames = 1;
    while (nav.world().waitingTiles() > 0 && frames < 60) {
        engine.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 1 + waiting);
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 4}, {8, 0, 4}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);

    // Switched off again: a warp onto the bridge finds it gone at once.
    bridge->SetActive(false);
    engine.Frame();
    EXPECT_GT(nav.world().waitingTiles(), 0);
    EXPECT_FALSE(a.Warp({0, 0, 4}));  // the nearest floor left is 6 m away
    EXPECT_EQ(nav.world().waitingTiles(), 0);
    EXPECT_FALSE(a.isOnNavMesh());
}
