// Rebuilding only the tiles that switched floors and static obstacles reach: the mesh comes out
// as a full build would make it, carved obstacles stay carved, and the fallback to a full build.
#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/navworld.hpp"

using namespace engine;

namespace {

// Two 12 x 20 m floors with a 12 m gap between them (x from -6 to 6), and the bridge that
// closes it. The bridge lies inside the rectangle the other two span, so the grid stays; the
// tiles in the middle of the gap have no floor but the bridge.
const NavShape kWest = NavShape::Box({-12, -0.05f, 0}, {12, 0.1f, 20});
const NavShape kEast = NavShape::Box({12, -0.05f, 0}, {12, 0.1f, 20});
const NavShape kBridge = NavShape::Box({0, -0.05f, 4}, {13, 0.1f, 3});
const NavShape kWall = NavShape::Box({-12, 1, -3}, {0.4f, 2, 9});
const NavShape kCounter = NavShape::Box({12, 0.5f, 6}, {3, 1, 0.8f}, 30);
const NavShape kPillar = NavShape::Cylinder({-9, 1, 6}, 0.6f, 2);

// Why two meshes differ, or empty when every tile has the same polygons.
std::string MeshDifference(NavWorld& a, NavWorld& b) {
    if (a.tileCount() != b.tileCount()) return "tile counts differ";
    const dtNavMesh& ma = *a.mesh();
    const dtNavMesh& mb = *b.mesh();
    for (int i = 0; i < ma.getMaxTiles(); ++i) {
        const dtMeshTile* ta = ma.getTile(i);
        if (!ta || !ta->header) continue;
        const dtMeshHeader& h = *ta->header;
        const dtMeshTile* tb = mb.getTileAt(h.x, h.y, h.layer);
        const std::string at = " at tile " + std::to_string(h.x) + "," + std::to_string(h.y) + "/" +
                               std::to_string(h.layer);
        if (!tb) return "no tile" + at;
        if (tb->header->polyCount != h.polyCount || tb->header->vertCount != h.vertCount)
            return "polygon or vertex counts differ" + at;
        if (std::memcmp(ta->verts, tb->verts, sizeof(float) * 3 * h.vertCount) != 0)
            return "vertices differ" + at;
        for (int p = 0; p < h.polyCount; ++p) {
            const dtPoly& pa = ta->polys[p];
            const dtPoly& pb = tb->polys[p];
            if (pa.vertCount != pb.vertCount || pa.flags != pb.flags ||
                std::memcmp(pa.verts, pb.verts, sizeof(pa.verts)) != 0 ||
                std::memcmp(pa.neis, pb.neis, sizeof(pa.neis)) != 0)
                return "polygon " + std::to_string(p) + " differs" + at;
        }
    }
    return {};
}

// The corners of the path between two points, or nothing when there is no complete path.
std::vector<Vector3> Corners(NavWorld& world, Vector3 from, Vector3 to) {
    NavPath path;
    if (!world.CalculatePath(from, to, path) || path.status != NavPathStatus::Complete) return {};
    return path.corners;
}

class NavRebuildTest : public ::testing::Test {
  protected:
    NavWorld world;
    NavWorld full;
};

}  // namespace

TEST_F(NavRebuildTest, RebuiltTilesComeOutAsAFullBuildMakesThem) {
    struct Case {
        const char* what;
        NavBuildInput before, after;
        int mostTiles;  // tiles the rebuild may touch, of 40
    };
    NavShape movedWall = kWall;
    movedWall.center.z += 4;
    const std::vector<Case> cases = {
        {"bridge switched on", {{kWest, kEast}, {}}, {{kWest, kEast, kBridge}, {}}, 6},
        {"bridge switched off", {{kWest, kBridge, kEast}, {}}, {{kEast, kWest}, {}}, 6},
        {"wall and counter put up", {{kWest, kEast}, {}}, {{kWest, kEast}, {kWall, kCounter}}, 12},
        {"wall taken down", {{kWest, kEast}, {kCounter, kWall}}, {{kWest, kEast}, {kCounter}}, 8},
        {"wall moved", {{kWest, kEast}, {kWall}}, {{kWest, kEast}, {movedWall}}, 10},
        {"pillar put up", {{kWest, kEast}, {kWall}}, {{kWest, kEast}, {kPillar, kWall}}, 4},
    };
    const NavShape carved = NavShape::Box({0, 0.5f, 4.5f}, {1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world.Build(c.before)) << world.error();
        // A run-time obstacle on the bridge, carved before the tiles under it are rebuilt.
        ASSERT_NE(world.AddObstacle(carved), 0u);
        world.Update();
        const unsigned generation = world.generation();
        ASSERT_TRUE(world.Rebuild(c.after)) << world.error();
        EXPECT_EQ(world.generation(), generation) << "built anew instead of tile by tile";
        EXPECT_GT(world.rebuiltTiles(), 0);
        EXPECT_LE(world.rebuiltTiles(), c.mostTiles);
        EXPECT_EQ(world.obstacleCount(), 1);

        ASSERT_TRUE(full.Build(c.after));
        ASSERT_NE(full.AddObstacle(carved), 0u);
        full.Update();
        EXPECT_EQ(MeshDifference(world, full), "");
        for (Vector3 from : {Vector3(-14, 0, -8), Vector3(-8, 0, 8), Vector3(-3, 0, 4)})
            for (Vector3 to : {Vector3(14, 0, 8), Vector3(8, 0, -7), Vector3(3, 0, 4.5f)}) {
                SCOPED_TRACE(testing::Message()
                             << from.x << "," << from.z << " to " << to.x << "," << to.z);
                EXPECT_EQ(Corners(world, from, to), Corners(full, from, to));
            }
    }
}

TEST_F(NavRebuildTest, NothingSwitchedRebuildsNothing) {
    ASSERT_TRUE(world.Build({{kWest, kEast}, {kWall}}));
    const unsigned version = world.version();
    // The same shapes gathered in another order are the same floor.
    ASSERT_TRUE(world.Rebuild({{kEast, kWest}, {kWall}}));
    EXPECT_EQ(world.rebuiltTiles(), 0);
    EXPECT_EQ(world.version(), version);
}

TEST_F(NavRebuildTest, CarvedObstacleInARebuiltTileStillBlocks) {
    // A bench carved across the middle of the east floor; a small crate put up beside it
    // rebuilds the tiles under the bench. The way across must still go round the bench.
    ASSERT_TRUE(world.Build({{kWest, kEast}, {}}));
    const NavShape bench = NavShape::Box({12, 0.5f, 0}, {8, 1, 0.6f});
    ASSERT_NE(world.AddObstacle(bench), 0u);
    world.Update();
    const std::vector<Vector3> around = Corners(world, {12, 0, -3}, {12, 0, 3});
    ASSERT_GT(around.size(), 2u);

    ASSERT_TRUE(world.Rebuild({{kWest, kEast}, {NavShape::Box({11, 0.5f, -2}, {0.5f, 1, 0.5f})}}));
    ASSERT_GT(world.rebuiltTiles(), 0);
    const std::vector<Vector3> after = Corners(world, {12, 0, -3}, {12, 0, 3});
    ASSERT_GT(after.size(), 2u) << "straight through the bench";
    NavPath path;
    ASSERT_TRUE(world.CalculatePath({12, 0, -3}, {12, 0, 3}, path));
    EXPECT_GT(path.Length(), 6 + 2.0f);
}

TEST_F(NavRebuildTest, BridgeSwitchedOnJoinsTheFloorsAndOffPartsThemAgain) {
    ASSERT_TRUE(world.Build({{kWest, kEast}, {}}));
    NavPath path;
    ASSERT_TRUE(world.CalculatePath({-8, 0, 4}, {8, 0, 4}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);

    ASSERT_TRUE(world.Rebuild({{kWest, kEast, kBridge}, {}}));
    ASSERT_TRUE(world.CalculatePath({-8, 0, 4}, {8, 0, 4}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.Length(), 16, 0.05f);

    ASSERT_TRUE(world.Rebuild({{kWest, kEast}, {}}));
    Vector3 p;
    EXPECT_FALSE(world.SamplePosition({0, 0, 4}, 1, p)) << "the bridge is still there";
    ASSERT_TRUE(world.CalculatePath({-8, 0, 4}, {8, 0, 4}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    EXPECT_NEAR(path.corners.back().x, -6.4f, 0.15f);
}

TEST_F(NavRebuildTest, WhatTheTilesCannotHoldIsBuiltAnew) {
    struct Case {
        const char* what;
        NavBuildInput after;
        NavBuildSettings settings;
        bool builds;
    };
    NavBuildSettings coarse;
    coarse.cellSize = 0.2f;
    const std::vector<Case> cases = {
        {"a floor beyond the others",
         {{kWest, kEast, NavShape::Box({0, -0.05f, 14}, {4, 0.1f, 8})}, {}},
         {},
         true},
        {"a higher floor",
         {{kWest, kEast, NavShape::Box({0, 0.45f, 4}, {5, 0.1f, 3})}, {}},
         {},
         true},
        {"other cells", {{kWest, kEast}, {}}, coarse, true},
        {"no floor left", {{}, {}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world.Build({{kWest, kEast}, {}}));
        ASSERT_NE(world.AddObstacle(NavShape::Box({12, 0.5f, 0}, {2, 1, 2})), 0u);
        world.Update();
        const unsigned generation = world.generation();
        EXPECT_EQ(world.Rebuild(c.after, c.settings), c.builds) << world.error();
        EXPECT_NE(world.generation(), generation);
        // Built anew, the world starts without run-time obstacles, as after Build.
        EXPECT_EQ(world.obstacleCount(), 0);
        if (!c.builds) {
            EXPECT_NE(world.error().find("no walkable floor"), std::string::npos) << world.error();
            continue;
        }
        ASSERT_TRUE(full.Build(c.after, c.settings));
        EXPECT_EQ(MeshDifference(world, full), "");
    }
}

TEST_F(NavRebuildTest, ManyObstaclesAddedAtOnceAreAllCarved) {
    // A crate on every corner between four tiles: more tiles to carve at once than the tile
    // cache takes in one batch. Each must block as when carved one by one.
    const NavShape floor = NavShape::Box({0, -0.05f, 0}, {64, 0.1f, 64});
    ASSERT_TRUE(world.Build({{floor}, {}}));
    ASSERT_TRUE(full.Build({{floor}, {}}));
    const float tile = 6.4f;
    std::vector<NavShape> crates;
    for (int i = 1; i < 10; ++i)
        for (int j = 1; j < 10; ++j)
            crates.push_back(NavShape::Box(
                {-32 + tile * static_cast<float>(i), 0.5f, -32 + tile * static_cast<float>(j)},
                {1, 1, 1}));
    for (const NavShape& b : crates) ASSERT_NE(world.AddObstacle(b), 0u);
    world.Update();
    for (const NavShape& b : crates) {
        ASSERT_NE(full.AddObstacle(b), 0u);
        full.Update();
    }
    EXPECT_EQ(MeshDifference(world, full), "");
    Vector3 p;
    for (const NavShape& b : crates)
        for (Vector3 corner : {Vector3(-0.4f, 0, -0.4f), Vector3(0.4f, 0, 0.4f)})
            EXPECT_FALSE(world.SamplePosition(b.center - Vector3(0, 0.5f, 0) + corner, 0.2f, p))
                << "not carved at " << b.center.x << "," << b.center.z;
}

TEST_F(NavRebuildTest, TilesBuiltASliceAtATimeKeepTheOldMeshUntilTheyLand) {
    ASSERT_TRUE(world.Build({{kWest, kEast}, {}}));
    const unsigned generation = world.generation();
    ASSERT_TRUE(world.BeginRebuild({{kWest, kEast, kBridge}, {}}));
    const int waiting = world.waitingTiles();
    ASSERT_GT(waiting, 2);
    EXPECT_EQ(world.rebuiltTiles(), 0);
    EXPECT_TRUE(Corners(world, {-8, 0, 4}, {8, 0, 4}).empty()) << "the bridge was in at once";
    // Midway a wall goes up on the west floor: its tiles join those still waiting.
    ASSERT_TRUE(world.StepRebuild(1));
    EXPECT_EQ(world.rebuiltTiles(), 1);
    EXPECT_EQ(world.waitingTiles(), waiting - 1);
    ASSERT_TRUE(world.BeginRebuild({{kWest, kEast, kBridge}, {kWall}}));
    EXPECT_GT(world.waitingTiles(), waiting - 1);
    int steps = 0;
    while (world.waitingTiles() > 0 && steps < 100) {
        const unsigned version = world.version();
        EXPECT_TRUE(world.StepRebuild(1));
        EXPECT_EQ(world.rebuiltTiles(), 1);
        EXPECT_NE(world.version(), version);
        ++steps;
    }
    EXPECT_EQ(world.waitingTiles(), 0);
    EXPECT_FALSE(world.StepRebuild(1));
    EXPECT_EQ(world.generation(), generation) << "built anew instead of tile by tile";
    ASSERT_TRUE(full.Build({{kWest, kEast, kBridge}, {kWall}}));
    EXPECT_EQ(MeshDifference(world, full), "");
    EXPECT_EQ(Corners(world, {-14, 0, -8}, {8, 0, 4}), Corners(full, {-14, 0, -8}, {8, 0, 4}));
}
