// The walkable area built from floors and obstacles, and the queries on it, without a scene.
#include "engine/nav/navworld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A 20 x 20 m floor with its top at y = 0.
NavShape Floor(Vector3 center = {0, -0.05f, 0}, Vector3 size = {20, 0.1f, 20}) {
    return NavShape::Box(center, size);
}

// True when a point along the path lies inside the footprint of `box` (sampled every 2 cm).
bool PathEntersBox(const NavPath& path, const NavShape& box) {
    const float a = -box.yaw * 3.14159265f / 180.0f;
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        Vector3 p0 = path.corners[i - 1], p1 = path.corners[i];
        int steps = std::max(1, static_cast<int>(Magnitude(p1 - p0) / 0.02f));
        for (int k = 0; k <= steps; ++k) {
            Vector3 p =
                Lerp(p0, p1, static_cast<float>(k) / static_cast<float>(steps)) - box.center;
            // Into the box's own axes (undo its yaw).
            float lx = p.x * std::cos(a) + p.z * std::sin(a);
            float lz = -p.x * std::sin(a) + p.z * std::cos(a);
            if (std::abs(lx) < box.size.x / 2 && std::abs(lz) < box.size.z / 2) return true;
        }
    }
    return false;
}

class NavWorldTest : public ::testing::Test {
  protected:
    NavWorld world;
    NavPath path;
};

}  // namespace

TEST_F(NavWorldTest, BadInputFailsWithAClearError) {
    struct Case {
        const char* what;
        NavBuildInput input;
        NavBuildSettings settings;
        const char* expected;
    };
    NavBuildSettings bigTiles;
    bigTiles.tileSize = 250;
    NavBuildSettings noCells;
    noCells.cellSize = 0;
    NavShape nanFloor = Floor();
    nanFloor.center.x = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"no floor", {}, {}, "no walkable floor"},
        {"round floor", {{NavShape::Cylinder({0, 0, 0}, 3, 1)}, {}}, {}, "floor must be a box"},
        {"floor at NaN", {{nanFloor}, {}}, {}, "not a number"},
        {"tiles too big", {{Floor()}, {}}, bigTiles, "at most 255 cells"},
        {"no cell size", {{Floor()}, {}}, noCells, "cell size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(world.Build(c.input, c.settings));
        EXPECT_NE(world.error().find(c.expected), std::string::npos) << world.error();
        EXPECT_FALSE(world.built());
        EXPECT_FALSE(world.CalculatePath({0, 0, 0}, {1, 0, 1}, path));
        EXPECT_EQ(path.status, NavPathStatus::Invalid);
    }
}

TEST_F(NavWorldTest, OpenFloorGivesAStraightTwoCornerPath) {
    ASSERT_TRUE(world.Build({{Floor()}, {}})) << world.error();
    ASSERT_TRUE(world.CalculatePath({-5, 0, -5}, {6, 0, 4}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.corners.front().x, -5, 0.01f);
    EXPECT_NEAR(path.corners.back().z, 4, 0.01f);
    EXPECT_NEAR(path.Length(), Magnitude(Vector3(11, 0, 9)), 0.02f);
}

TEST_F(NavWorldTest, PathEndsMayLieAboveTheFloorButNotFarBesideIt) {
    ASSERT_TRUE(world.Build({{Floor()}, {}}));
    // A point one metre above a character standing on the floor (the path lines aim there).
    EXPECT_TRUE(world.CalculatePath({0, 0, 0}, {3, 1, 0}, path));
    EXPECT_NEAR(path.corners.back().y, 0, 0.05f);
    // Two metres beyond the floor's edge is not on the mesh.
    EXPECT_FALSE(world.CalculatePath({0, 0, 0}, {12, 0, 0}, path));
}

TEST_F(NavWorldTest, StaticWallIsWalkedAroundAtAnAgentRadius) {
    // A wall across the middle, open only beyond x = 6.
    const NavShape wall = NavShape::Box({-2, 1, 0}, {16, 2, 0.4f});
    ASSERT_TRUE(world.Build({{Floor()}, {wall}})) << world.error();
    ASSERT_TRUE(world.CalculatePath({0, 0, -3}, {0, 0, 3}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GE(path.corners.size(), 4u);
    EXPECT_FALSE(PathEntersBox(path, wall));
    // Around the wall's end at x = 6 and no closer to it than the agent radius allows.
    float maxX = -100;
    for (Vector3 c : path.corners) maxX = std::max(maxX, c.x);
    EXPECT_GT(maxX, 6.0f + 0.3f);
    EXPECT_LT(maxX, 6.0f + 0.6f);
    EXPECT_GT(path.Length(), 12.0f);
}

TEST_F(NavWorldTest, ObstacleSwitchedOnLengthensThePathAndOffRestoresIt) {
    struct Case {
        const char* what;
        NavShape obstacle;
    };
    const std::vector<Case> cases = {
        {"box", NavShape::Box({0, 0.5f, 0}, {3, 1, 3})},
        {"turned box", NavShape::Box({0, 0.5f, 0}, {6, 1, 1}, 30)},
        {"cylinder", NavShape::Cylinder({0, 0.5f, 0}, 1.5f, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world.Build({{Floor()}, {}}));
        ASSERT_TRUE(world.CalculatePath({-6, 0, 0.2f}, {6, 0, -0.2f}, path));
        const float straight = path.Length();
        EXPECT_EQ(path.corners.size(), 2u);

        const unsigned before = world.version();
        const NavWorld::ObstacleId id = world.AddObstacle(c.obstacle);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(world.Update());
        EXPECT_NE(world.version(), before);
        ASSERT_TRUE(world.CalculatePath({-6, 0, 0.2f}, {6, 0, -0.2f}, path));
        EXPECT_EQ(path.status, NavPathStatus::Complete);
        EXPECT_GT(path.corners.size(), 2u);
        EXPECT_GT(path.Length(), straight + 0.3f);
        if (c.obstacle.kind == NavShapeKind::Box) {
            EXPECT_FALSE(PathEntersBox(path, c.obstacle));
        }
        for (Vector3 p : path.corners)
            EXPECT_GT(Magnitude(Vector3(p.x, 0, p.z)), 0.9f) << "a corner inside the obstacle";

        world.RemoveObstacle(id);
        EXPECT_TRUE(world.Update());
        ASSERT_TRUE(world.CalculatePath({-6, 0, 0.2f}, {6, 0, -0.2f}, path));
        EXPECT_EQ(path.corners.size(), 2u);
        EXPECT_NEAR(path.Length(), straight, 0.01f);
    }
}

TEST_F(NavWorldTest, ObstacleLongerThanManyTilesIsCarvedAlongItsWholeLength) {
    // A 36 m wall over a 40 m floor touches far more than the 8 tiles Detour re-carves for one
    // obstacle: it must still block everywhere but at its open end.
    ASSERT_TRUE(world.Build({{Floor({0, -0.05f, 0}, {40, 0.1f, 40})}, {}}));
    const NavShape wall = NavShape::Box({-2, 1, 0}, {36, 2, 0.5f});
    ASSERT_NE(world.AddObstacle(wall), 0u);
    world.Update();
    for (float x : {-15.0f, -8.0f, 0.0f, 8.0f}) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(world.CalculatePath({x, 0, -2}, {x, 0, 2}, path));
        EXPECT_FALSE(PathEntersBox(path, wall));
        EXPECT_GT(path.Length(), 2 * (16.0f - x) - 1.0f);
    }
}

TEST_F(NavWorldTest, WhatHangsAboveAnAgentsHeadDoesNotBlock) {
    struct Case {
        float bottom;
        bool blocks;
    };
    for (const Case& c : std::vector<Case>{{2.5f, false}, {1.0f, true}, {0.0f, true}}) {
        SCOPED_TRACE(c.bottom);
        const NavShape shelf = NavShape::Box({0, c.bottom + 0.25f, 0}, {20, 0.5f, 1});
        ASSERT_TRUE(world.Build({{Floor()}, {shelf}}));
        const bool found = world.CalculatePath({0, 0, -3}, {0, 0, 3}, path);
        EXPECT_EQ(found && path.status == NavPathStatus::Complete, !c.blocks);
    }
}

TEST_F(NavWorldTest, UnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
    // Two floors with a 3 m gap between them.
    ASSERT_TRUE(world.Build(
        {{Floor({-6, -0.05f, 0}, {8, 0.1f, 8}), Floor({6, -0.05f, 0}, {8, 0.1f, 8})}, {}}));
    ASSERT_TRUE(world.CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    // The first floor ends at x = -2, and the walkable area an agent radius before that.
    EXPECT_NEAR(path.corners.back().x, -2.4f, 0.15f);
}

TEST_F(NavWorldTest, NearestPointOfAPointOffTheFloorIsAtTheWalkableEdge) {
    ASSERT_TRUE(world.Build({{Floor()}, {}}));
    Vector3 p;
    ASSERT_TRUE(world.FindNearestAnywhere({25, 3, 1}, p));
    EXPECT_NEAR(p.x, 10 - 0.4f, 0.15f);
    EXPECT_NEAR(p.y, 0, 0.05f);
    EXPECT_NEAR(p.z, 1, 0.05f);
    EXPECT_FALSE(world.SamplePosition({25, 0, 1}, 5, p));
    EXPECT_TRUE(world.SamplePosition({10.5f, 0, 1}, 2, p));
}
