// Agents steering along the corners of their paths over a slalom of walls and posts: the way
// they walk and the distance they report left follow the path from wherever they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navmesh.hpp"
#include "engine/nav/navmover.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/nav/navplanner.hpp"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Post {
    Vector3 at;
    Vector3 size;
    float yaw;
};

// Walls reaching in from either side in turn, and turned posts between them.
const Post kCourse[] = {
    {{-9, 1, -3}, {0.4f, 2, 14}, 0},     {{-5, 1, 3}, {0.4f, 2, 14}, 0},
    {{-1, 1, -3}, {0.4f, 2, 14}, 0},     {{3, 0.5f, 2}, {1.5f, 1, 1.5f}, 30},
    {{3, 0.5f, -4}, {2, 1, 1}, 60},      {{6, 0.5f, 0}, {1, 1, 3}, 45},
    {{8, 0.5f, 5}, {1.2f, 1, 1.2f}, 10},
};

class NavSteerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetFixedFrameTime(kFrame);
        GameObject& floor = engine.scene().Create("Floor");
        NavFloor& f = floor.AddComponent<NavFloor>();
        f.center = {0, -0.05f, 0};
        f.size = {24, 0.1f, 20};
        for (const Post& p : kCourse) {
            GameObject& o = engine.scene().Create("Post");
            o.transform().set_position(p.at);
            o.transform().set_eulerAngles({0, p.yaw, 0});
            o.AddComponent<NavObstacle>().size = p.size;
        }
    }
    NavAgent& Agent(Vector3 at, float speed) {
        GameObject& o = engine.scene().Create("Agent");
        o.transform().set_position(at);
        NavAgent& a = o.AddComponent<NavAgent>();
        a.speed = speed;
        return a;
    }
    static Vector3 At(const NavAgent& a) { return a.transform().position(); }
    // How far `p` reaches into the nearest post, on the floor plan: below zero outside them
    // all, by at most the distance to the nearest post.
    static float IntoPosts(Vector3 p) {
        float deepest = -100;
        for (const Post& post : kCourse) {
            const float a = -post.yaw * 3.14159265f / 180.0f;
            const Vector3 d = p - post.at;
            const float lx = std::abs(d.x * std::cos(a) + d.z * std::sin(a));
            const float lz = std::abs(-d.x * std::sin(a) + d.z * std::cos(a));
            deepest = std::max(deepest, std::min(post.size.x / 2 - lx, post.size.z / 2 - lz));
        }
        return deepest;
    }
    Engine engine;
};

}  // namespace

TEST_F(NavSteerTest, AgentsThreadingTheCourseKeepClearAndStopWhereSent) {
    struct Case {
        Vector3 from, to;
        float speed;
    };
    const Case cases[] = {
        {{-11, 0, 8}, {10, 0, -8}, 3.5f},
        {{10, 0, 7}, {-11, 0, -8}, 5.5f},
        {{-7, 0, -8}, {9, 0, 2}, 2},
        {{4.5f, 0, 8}, {-3, 0, -8}, 9},
    };
    std::vector<NavAgent*> agents;
    for (const Case& c : cases) {
        NavAgent& a = Agent(c.from, c.speed);
        a.SetDestination(c.to);
        agents.push_back(&a);
    }
    std::vector<float> deepest(agents.size(), -100.0f);
    std::vector<float> walked(agents.size(), 0.0f);
    std::vector<Vector3> last;
    last.reserve(agents.size());
    for (NavAgent* a : agents) last.push_back(At(*a));
    for (int frame = 0; frame < 60 * 30; ++frame) {
        engine.Frame();
        bool moving = false;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const Vector3 p = At(*agents[i]);
            deepest[i] = std::max(deepest[i], IntoPosts(p));
            walked[i] += Magnitude(p - last[i]);
            last[i] = p;
            moving = moving || agents[i]->pathPending() || agents[i]->velocity() != Vector3(0);
        }
        if (!moving) break;
    }
    for (std::size_t i = 0; i < agents.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(agents[i]->velocity(), Vector3(0, 0, 0));
        EXPECT_LT(Magnitude(At(*agents[i]) - cases[i].to), 1e-3f);
        // The walkable area keeps 0.4 m off the posts (a little less where its outline is
        // simplified); a corner is never cut into them.
        EXPECT_LE(deepest[i], -0.2f) << "walked into a post";
        NavPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(cases[i].from, cases[i].to, path));
        EXPECT_NEAR(walked[i], path.Length(), 0.02f * path.Length());
    }
}

TEST_F(NavSteerTest, RemainingDistanceIsTheWayLeftFromWhereTheAgentIs) {
    NavAgent& a = Agent({-11, 0, 8}, 3.5f);
    const Vector3 to(10, 0, -8);
    a.SetDestination(to);
    engine.Frame();
    ASSERT_TRUE(a.hasPath());
    int checked = 0;
    float before = a.remainingDistance();
    for (int frame = 0; frame < 60 * 30 && a.hasPath(); ++frame) {
        engine.Frame();
        if (!a.hasPath()) break;
        const float left = a.remainingDistance();
        EXPECT_LE(left, before + 1e-3f) << "grew at frame " << frame;
        before = left;
        if (frame % 15 != 0) continue;
        NavPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(At(a), to, path));
        // The agent's corridor may take other polygons than this query: the same way within
        // a fraction of a percent.
        EXPECT_NEAR(left, path.Length(), 0.01f * path.Length() + 0.02f) << "frame " << frame;
        ++checked;
    }
    EXPECT_GT(checked, 10);
    EXPECT_LT(Magnitude(At(a) - to), 1e-3f);
    EXPECT_EQ(a.remainingDistance(), 0);
}

TEST(NavCornerTest, WalkerWhoseWayGoesRoundThePointWhereFourTilesMeetWalksOn) {
    // A floor of four tiles meeting at (6.4, 6.4). The walker came along the line between two
    // rows of tiles and slid over the point into the tile beside its way: its corridor runs
    // from that tile round the point through the other three, and its way on lies along the
    // line. The path's corner is the point; from there it must go on in the tile the path
    // enters, not slide along the edge of the one it came by (back to the point every step).
    NavWorld world;
    NavBuildInput input;
    input.floors.push_back(NavShape::Box({6.4f, -0.05f, 6.4f}, {12.8f, 0.1f, 12.8f}));
    ASSERT_TRUE(world.Build(input));
    ASSERT_EQ(world.tileCount(), 4);
    auto poly = [&](float x, float z) {
        Vector3 p;
        NavPolyRef ref = 0;
        EXPECT_TRUE(world.FindNearest({x, 0, z}, {0.01f, 1, 0.01f}, p, &ref));
        return ref;
    };
    const NavPolyRef beside = poly(6.5f, 6.5f), came = poly(6.3f, 6.5f);
    const NavPolyRef round = poly(6.3f, 6.3f), ahead = poly(6.5f, 6.3f);
    const NavPolyRef corridor[] = {beside, came, round, ahead};
    const Vector3 end{10, 0, 6.4f};
    NavMover mover;
    ASSERT_TRUE(mover.Place(world, {6.43f, 0, 6.41f}));
    ASSERT_EQ(mover.footing(), beside);
    mover.ApplyPath(world, corridor, 4, end, false);
    ASSERT_TRUE(mover.hasPath());
    NavMotion motion;
    motion.speed = 2.2f;
    motion.autoBraking = false;
    float furthest = 0;
    for (int frame = 0; frame < 5 * 60 && mover.hasPath(); ++frame) {
        mover.Step(world, motion, kFrame);
        furthest = std::max(furthest, mover.position().x);
    }
    EXPECT_FALSE(mover.hasPath()) << "still walking, got as far as x = " << furthest;
    EXPECT_EQ(mover.velocity(), Vector3(0, 0, 0));
    EXPECT_LT(Magnitude(mover.position() - end), 1e-3f);
}

TEST(NavCornerTest, WalkersCheckingTheFirstCornerAtTileEdgesWalkAsWhenAskingForAllAgain) {
    // Walkers keep the corners ahead from step to step where the funnel would find the same
    // again. Where a corner ahead lies on a line between tiles they ask the funnel for the
    // first corner alone and keep the rest when it is the same; before, they asked for all of
    // them again. Posts across those lines put many corners there. Twins of every walker, one
    // of each way, must walk exactly alike.
    NavWorld world;
    NavBuildInput input;
    input.floors.push_back(NavShape::Box({0, -0.05f, 0}, {40, 0.1f, 40}));
    Random r(5);
    // The tiles' lines lie 6.4 m apart from the floor's corner at -20.
    for (float line = -13.6f; line < 20; line += 6.4f)
        for (int i = 0; i < 4; ++i) {
            const float along = r.Float(-17, 17);
            const bool acrossX = i % 2 == 0;
            const Vector3 at = acrossX ? Vector3(line, 0.5f, along) : Vector3(along, 0.5f, line);
            input.obstacles.push_back(
                NavShape::Box(at, {r.Float(0.6f, 2.5f), 1, r.Float(0.6f, 2.5f)}, r.Float(0, 90)));
        }
    ASSERT_TRUE(world.Build(input));
    constexpr int kWalkers = 24;
    std::vector<std::unique_ptr<NavMover>> keeping, asking;
    NavPlanner planner;
    for (int i = 0; i < kWalkers; ++i) {
        const Vector3 at(r.Float(-19, 19), 0, r.Float(-19, 19));
        for (auto* twins : {&keeping, &asking}) {
            twins->push_back(std::make_unique<NavMover>());
            ASSERT_TRUE(twins->back()->Place(world, at));
        }
        asking.back()->asksAtTileEdges = true;
    }
    NavMotion motion;
    motion.speed = 3.5f;
    int sent = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        for (int i = 0; i < kWalkers; ++i) {
            NavMover& k = *keeping[static_cast<std::size_t>(i)];
            NavMover& a = *asking[static_cast<std::size_t>(i)];
            if (!k.placed() || k.pathPending() || k.hasPath()) continue;
            const Vector3 to(r.Float(-19, 19), 0, r.Float(-19, 19));
            k.SetDestination(to);
            a.SetDestination(to);
            planner.Request(k);
            planner.Request(a);
            ++sent;
        }
        planner.Process(world, 1 << 20);
        for (int i = 0; i < kWalkers; ++i) {
            NavMover& k = *keeping[static_cast<std::size_t>(i)];
            NavMover& a = *asking[static_cast<std::size_t>(i)];
            k.Step(world, motion, kFrame);
            a.Step(world, motion, kFrame);
            ASSERT_EQ(k.position(), a.position()) << "walker " << i << ", frame " << frame;
            ASSERT_EQ(k.velocity(), a.velocity()) << "walker " << i << ", frame " << frame;
        }
    }
    EXPECT_GT(sent, 3 * kWalkers);
}
