// Agents walking small scenes built in code, through the real frame loop.
#include "engine/nav/navagent.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navmesh.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/nav/navsystem.hpp"

using namespace engine;

namespace {

// The length of one frame in seconds. It sets the engine's step, turns seconds into a number of
// frames in RunUntil, and gives the distance expected from a single frame.
constexpr float kFrame = 1.0f / 60.0f;

class NavAgentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetFixedFrameTime(kFrame);
        // The box is 0.1 thick with its centre at -0.05, so its top lies at y = 0. It reaches from
        // -10 to 10 in x and z, and the positions in the tests are chosen within that.
        Floor({0, -0.05f, 0}, {20, 0.1f, 20});
    }
    // Asked anew on each use, so after NewScene the helpers below build into the new scene.
    Scene& scene() { return engine.scene(); }
    // The object stays at the origin. The floor's place comes from the component's centre, unlike
    // Wall, which moves the object itself.
    GameObject& Floor(Vector3 center, Vector3 size) {
        GameObject& o = scene().Create("Floor");
        NavFloor& f = o.AddComponent<NavFloor>();
        f.center = center;
        f.size = size;
        return o;
    }
    NavObstacle& Wall(Vector3 at, Vector3 size, bool enabled = true) {
        GameObject& o = scene().Create("Wall");
        o.transform().set_position(at);
        NavObstacle& w = o.AddComponent<NavObstacle>();
        w.size = size;
        w.set_enabled(enabled);
        return w;
    }
    NavAgent& Agent(Vector3 at, const char* name = "Agent") {
        GameObject& o = scene().Create(name);
        o.transform().set_position(at);
        return o.AddComponent<NavAgent>();
    }
    static Vector3 At(const NavAgent& a) { return a.transform().position(); }
    // Runs frames until `done` holds (checked after each frame) or `seconds` have passed.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        // The count is rounded down, and kFrame as a float is slightly above 1/60, so 10 seconds
        // allow 599 frames. The condition is not looked at before the first frame, which lets a
        // destination set just before the call take effect.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            engine.Frame();
            if (done()) return true;
        }
        return false;
    }
    Engine engine;
};

// Compares in x and z only and ignores height. The edge itself counts as outside: for a box 3 wide
// at 0, x = 1.5 is not inside. It reads the object's position and not the obstacle's own centre
// offset, so it fits boxes made by Wall.
bool Inside(Vector3 p, const NavObstacle& box) {
    Vector3 c = box.transform().position();
    return std::abs(p.x - c.x) < box.size.x / 2 && std::abs(p.z - c.z) < box.size.z / 2;
}

}  // namespace

TEST_F(NavAgentTest, ArrivedAgentReportsExactlyZeroVelocity) {
    struct Case {
        bool autoBraking;
        float speed;
    };
    for (const Case& c : std::vector<Case>{{true, 3.5f}, {false, 3.5f}, {true, 9.0f}}) {
        SCOPED_TRACE(testing::Message() << "autoBraking " << c.autoBraking << " speed " << c.speed);
        NavAgent& a = Agent({-5, 0, 0});
        a.autoBraking = c.autoBraking;
        a.speed = c.speed;
        a.SetDestination({5, 0, 2});
        float fastest = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                // Keeps the highest speed seen on the way. Comparing it with c.speed afterwards
                // shows both that full speed was reached and that it was not exceeded.
                fastest = std::max(fastest, Magnitude(a.velocity()));
                // An exact comparison on purpose: the agent must report a true zero on arrival,
                // not a small leftover. The first frame already gives it a path and a velocity, so
                // this cannot hold before the walk has begun.
                return a.velocity() == Vector3(0, 0, 0);
            },
            10));
        EXPECT_NEAR(fastest, c.speed, 1e-3f);
        EXPECT_LT(Magnitude(At(a) - Vector3(5, 0, 2)), 1e-3f);
        EXPECT_FALSE(a.hasPath());
        EXPECT_FALSE(a.pathPending());
        engine.RunFrames(10);
        EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
        Destroy(a.gameObject());
        // Lets the destruction take place, so the next case's agent does not share the scene with
        // this one.
        engine.Frame();
    }
}

TEST_F(NavAgentTest, PathIsReadyInTheFrameTheDestinationWasSet) {
    NavAgent& a = Agent({-5, 0, 0});
    engine.Frame();
    // Setting a destination only marks the path as pending. The next frame works the path out and
    // already walks along it, so pending, path and motion change within that one frame.
    a.SetDestination({5, 0, 0});
    EXPECT_TRUE(a.pathPending());
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
    engine.Frame();
    EXPECT_FALSE(a.pathPending());
    EXPECT_TRUE(a.hasPath());
    EXPECT_GT(Magnitude(a.velocity()), 0);
}

TEST_F(NavAgentTest, ResetPathAndStoppingGiveExactlyZeroVelocityAtOnce) {
    NavAgent& a = Agent({-8, 0, 0});
    a.SetDestination({8, 0, 0});
    engine.RunSeconds(1);
    ASSERT_GT(Magnitude(a.velocity()), 0);

    // Stopping zeroes the velocity without waiting for a frame but keeps the path, so clearing the
    // flag is enough to walk on. ResetPath, further down, drops the path as well.
    a.set_isStopped(true);
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
    const Vector3 stoppedAt = At(a);
    engine.RunSeconds(0.5);
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(At(a), stoppedAt);
    EXPECT_TRUE(a.hasPath());

    a.set_isStopped(false);
    engine.RunSeconds(0.5);
    // Half a second at the default 3.5 could cover 1.75. Asking for 0.5 leaves room for the agent
    // to gain speed again.
    EXPECT_GT(At(a).x, stoppedAt.x + 0.5f);

    a.ResetPath();
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
    EXPECT_FALSE(a.hasPath());
    const Vector3 resetAt = At(a);
    engine.RunSeconds(0.5);
    EXPECT_EQ(At(a), resetAt);
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
}

TEST_F(NavAgentTest, SpeedChangeAppliesAtOnce) {
    NavAgent& a = Agent({-9, 0, 0});
    a.SetDestination({9, 0, 0});
    // In 1.5 seconds the agent covers at most 5.25 of its 18, so it is at full speed and far from
    // any slowing down at the end.
    engine.RunSeconds(1.5);
    ASSERT_NEAR(Magnitude(a.velocity()), 3.5f, 1e-4f);

    for (float speed : {7.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(speed);
        a.speed = speed;
        const float x = At(a).x;
        // One frame per speed, up and down, shows that a change is not eased in by the
        // acceleration. At speed 7 the step is 7 / 60, about 0.117.
        engine.Frame();
        EXPECT_NEAR(Magnitude(a.velocity()), speed, 1e-4f);
        EXPECT_NEAR(At(a).x - x, speed * kFrame, 1e-3f);
    }
}

TEST_F(NavAgentTest, DisabledAgentKeepsItsPositionAndWalksOnWhenEnabledAgain) {
    NavAgent& a = Agent({-8, 0, 0});
    a.SetDestination({8, 0, 0});
    engine.RunSeconds(1);
    a.set_enabled(false);
    const Vector3 held = At(a);
    EXPECT_EQ(a.velocity(), Vector3(0, 0, 0));
    engine.RunSeconds(2);
    EXPECT_EQ(At(a), held);

    // No destination is set again: the agent must still know where it was going from before it was
    // disabled.
    a.set_enabled(true);
    // Velocity is also zero while a path is still awaited. Without the pathPending test this would
    // stop before the walk began and take a waiting agent for an arrived one. The other walks
    // below use the same condition.
    ASSERT_TRUE(RunUntil([&] { return a.velocity() == Vector3(0, 0, 0) && !a.pathPending(); }, 10));
    EXPECT_LT(Magnitude(At(a) - Vector3(8, 0, 0)), 1e-3f);
}

TEST_F(NavAgentTest, AgentOnAnInactiveObjectStandsStill) {
    NavAgent& a = Agent({-8, 0, 0});
    a.SetDestination({8, 0, 0});
    engine.RunSeconds(0.5);
    // Here the object is switched off and not the component. The agent must hold its place and
    // then carry on to the same destination.
    a.gameObject().SetActive(false);
    const Vector3 held = At(a);
    engine.RunSeconds(1);
    EXPECT_EQ(At(a), held);
    a.gameObject().SetActive(true);
    engine.RunSeconds(1);
    EXPECT_GT(At(a).x, held.x + 1);
}

TEST_F(NavAgentTest, DestinationOffTheMeshLeadsToTheNearestPointOnIt) {
    NavAgent& a = Agent({0, 0, 0});
    a.SetDestination({16, 0, 3});  // the floor ends at x = 10
    ASSERT_TRUE(RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0, 0, 0); }, 10));
    // The walkable area is expected to end about 0.4 inside the floor's edge, so the agent stops
    // near x = 9.6 while keeping the z it was sent to.
    EXPECT_NEAR(At(a).x, 10 - 0.4f, 0.15f);
    EXPECT_NEAR(At(a).z, 3, 0.05f);
}

TEST_F(NavAgentTest, RemainingDistanceIsMeasuredAlongThePath) {
    Wall({-1, 1, 0}, {18, 2, 0.4f});  // open only beyond x = 8
    NavAgent& a = Agent({0, 0, -3});
    NavPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(At(a), {0, 0, 3}, path));
    // The straight distance is only 6. The wall runs from x = -10, the floor's edge, to x = 8, so
    // the way leads 8 across and 8 back, which alone makes 16.
    EXPECT_GT(path.Length(), 16.0f);
    a.SetDestination({0, 0, 3});
    engine.Frame();
    ASSERT_TRUE(a.hasPath());
    // The agent's own path may take other polygons around the wall's end than this query
    // did: the same way within a fraction of a percent.
    EXPECT_NEAR(a.remainingDistance(), path.Length(), 0.01f * path.Length());
    // Walking straight at full speed, it shrinks by what the agent walks.
    engine.RunSeconds(1.5);
    // After 1.5 seconds the agent has covered at most 5.25 and after 2 seconds at most 7. The
    // first leg to the wall's end is longer than 8, so no corner falls into the measured stretch.
    const float before = a.remainingDistance();
    engine.RunSeconds(0.5);
    EXPECT_NEAR(before - a.remainingDistance(), 3.5f * 0.5f, 0.05f);
}

TEST_F(NavAgentTest, StoppingDistanceEndsTheWalkThatFarAlongThePath) {
    for (float stop : {0.1f, 0.5f, 2.0f}) {
        SCOPED_TRACE(stop);
        NavAgent& a = Agent({-6, 0, 0});
        a.stoppingDistance = stop;
        a.SetDestination({4, 0, 0});
        ASSERT_TRUE(
            RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0, 0, 0); }, 10));
        EXPECT_NEAR(Magnitude(At(a) - Vector3(4, 0, 0)), stop, 0.01f);
        // On arrival the distance left is the stopping distance and not 0. With 2, the agent sent
        // to x = 4 halts at x = 2 and still has 2 remaining.
        EXPECT_NEAR(a.remainingDistance(), stop, 0.01f);
        Destroy(a.gameObject());
        engine.Frame();
    }
}

TEST_F(NavAgentTest, ObstacleSwitchedOnSendsAWalkingAgentAroundIt) {
    NavObstacle& box = Wall({0, 0.5f, 0}, {3, 1, 3}, false);
    NavAgent& a = Agent({-7, 0, 0.1f});
    a.SetDestination({7, 0, -0.1f});
    // By now the agent has a straight path but has come no farther than x = -5.25, well short of
    // the box that begins at -1.5. Switching the box on must therefore change a path already being
    // walked.
    engine.RunSeconds(0.5);
    NavPath before;
    ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, before));
    // Two corners are just the start and the end, a straight line. The tests use more than two as
    // the sign of a detour.
    EXPECT_EQ(before.corners.size(), 2u);

    box.set_enabled(true);
    NavPath around;
    // No frame runs between switching the box on and this query, so the query itself must see the
    // change.
    ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, around));
    EXPECT_GT(around.corners.size(), 2u);
    EXPECT_GT(around.Length(), before.Length() + 0.5f);
    for (Vector3 c : around.corners) EXPECT_FALSE(Inside(c, box));

    bool entered = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Gathers over all frames, since being inside for a single frame would already be a
            // failure that the final position cannot show.
            entered = entered || Inside(At(a), box);
            return !a.pathPending() && a.velocity() == Vector3(0, 0, 0);
        },
        10));
    EXPECT_FALSE(entered);
    EXPECT_LT(Magnitude(At(a) - Vector3(7, 0, -0.1f)), 1e-3f);

    box.set_enabled(false);
    NavPath after;
    ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, after));
    EXPECT_EQ(after.corners.size(), 2u);
}

TEST_F(NavAgentTest, ObstaclesOfInactiveObjectsCarveOnceTheirObjectIsActive) {
    // A building's obstacles sit on its main object, which stays inactive until bought.
    NavObstacle& box = Wall({0, 0.5f, 0}, {3, 1, 3});
    // The obstacle component itself stays enabled throughout. Only the activity of its object
    // decides whether it carves.
    box.gameObject().SetActive(false);
    NavPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, path));
    EXPECT_EQ(path.corners.size(), 2u);
    box.gameObject().SetActive(true);
    ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, path));
    EXPECT_GT(path.corners.size(), 2u);
}

TEST_F(NavAgentTest, MovedObstacleIsCarvedWhereItNowStands) {
    // An obstacle standing still is not worked out again: each way of moving it must still be
    // seen (its transform, a parent's, a grandparent's, its own authored centre).
    struct Case {
        const char* what;
        int depth;                               // parents above the obstacle
        std::function<void(NavObstacle&)> move;  // from across z = 0 to across z = 6
    };
    const Case cases[] = {
        {"moved itself", 0,
         [](NavObstacle& o) {
             o.transform().set_position({0, 0.5f, 6});
         }},
        {"carried by its parent", 1,
         [](NavObstacle& o) {
             o.transform().parent()->set_position({0, 0, 6});
         }},
        {"carried by its grandparent", 2,
         [](NavObstacle& o) {
             o.transform().parent()->parent()->set_position({0, 0, 6});
         }},
        {"its centre moved", 0,
         [](NavObstacle& o) {
             // Moves the box while the object's transform stays put, so watching transforms alone
             // would miss this change.
             o.center = {0, 0, 6};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // top is the outermost holder and above the nearest one. At depth 2 they are the
        // grandparent and the parent; at depth 0 both stay null and the box is a root. Switching
        // top off at the end removes the box from the next case.
        Transform* top = nullptr;
        Transform* above = nullptr;
        for (int d = 0; d < c.depth; ++d) {
            Transform& p = scene().Create("Holder", above).transform();
            if (!top) top = &p;
            above = &p;
        }
        GameObject& o = scene().Create("Box", above);
        o.transform().set_localPosition({0, 0.5f, 0});
        NavObstacle& box = o.AddComponent<NavObstacle>();
        box.size = {3, 1, 3};
        NavPath path;
        // These queries before the move matter: they have the box carved at its old place, so a
        // result kept from then would be noticed afterwards. The box is 3 deep, covering z from
        // -1.5 to 1.5 now and 4.5 to 7.5 later, so it blocks one of the two lines at a time.
        ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, path));
        EXPECT_GT(path.corners.size(), 2u);
        ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 6}, {7, 0, 6}, path));
        EXPECT_EQ(path.corners.size(), 2u);
        c.move(box);
        ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 0}, {7, 0, 0}, path));
        EXPECT_EQ(path.corners.size(), 2u);
        ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 6}, {7, 0, 6}, path));
        EXPECT_GT(path.corners.size(), 2u);
        (top ? top->gameObject() : o).SetActive(false);
    }
}

TEST_F(NavAgentTest, AgentMovedByOtherCodeWalksOnFromWhereItWasPut) {
    NavAgent& a = Agent({-8, 0, 0});
    a.SetDestination({8, 0, 0});
    engine.RunSeconds(0.5);
    a.transform().set_position({0, 0, 5});
    engine.Frame();
    // The agent must not be pulled back onto its old path, which ran along z = 0.
    EXPECT_NEAR(At(a).z, 5, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0, 0, 0); }, 10));
    EXPECT_LT(Magnitude(At(a) - Vector3(8, 0, 0)), 1e-3f);
}

TEST_F(NavAgentTest, StandingAgentMovedByOtherCodeWalksFromWhereItWasPut) {
    // Standing agents skip their step while nothing moves them: a move by other code or by a
    // parent must still put them on the mesh where they now stand.
    struct Case {
        const char* what;
        bool arrived;   // walked somewhere first, else never had a path
        bool byParent;  // moved by moving its parent, else its own transform
    };
    const Case cases[] = {
        {"never walked, moved itself", false, false},
        {"arrived, moved itself", true, false},
        {"never walked, carried by its parent", false, true},
        {"arrived, carried by its parent", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& holder = scene().Create("Holder");
        NavAgent& a = Agent({-6, 0, -6});
        // The holder is at the origin, so hanging the agent under it leaves the agent where it
        // stands.
        if (c.byParent) a.transform().SetParent(&holder.transform());
        if (c.arrived) {
            a.SetDestination({-4, 0, -6});
            ASSERT_TRUE(
                RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0); }, 5));
        }
        engine.RunSeconds(0.5);  // standing still for a while
        if (c.byParent)
            holder.transform().set_position(holder.transform().position() + Vector3(9, 0, 10));
        else
            a.transform().set_position({3, 0, 4});
        engine.Frame();
        // Read after the frame, when the agent has settled on the mesh at its new place. Both
        // kinds of move lead to z = 4: the parent's shift of (9, 0, 10) takes (-6, -6) to (3, 4)
        // and (-4, -6) to (5, 4).
        const Vector3 from = At(a);
        EXPECT_NEAR(from.z, 4, 0.1f);
        const Vector3 to = from + Vector3(0, 0, -8);
        a.SetDestination(to);
        engine.Frame();
        // What is left plus what this frame walked must make 8, the length from the new place. A
        // path begun from the old spot would differ: from (-6, -6) to (3, -4) it is about 9.2.
        EXPECT_NEAR(a.remainingDistance() + Magnitude(At(a) - from), 8, 0.1f);
        ASSERT_TRUE(RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0); }, 10));
        EXPECT_LT(Magnitude(At(a) - to), 1e-3f);
        scene().Destroy(a.gameObject());
        scene().Destroy(holder);
        engine.Frame();
    }
}

TEST_F(NavAgentTest, WarpPutsTheAgentOnTheMeshWithoutAPath) {
    NavAgent& a = Agent({-8, 0, 0});
    a.SetDestination({8, 0, 0});
    engine.RunSeconds(0.5);
    // The point lies 1 beyond the floor's edge and 0.7 above it, so Warp has to find the nearest
    // place on the mesh.
    EXPECT_TRUE(a.Warp({3, 0.7f, 11}));  // beside the floor, above it
    EXPECT_FALSE(a.hasPath());
    EXPECT_NEAR(At(a).z, 10 - 0.4f, 0.15f);
    EXPECT_NEAR(At(a).y, 0, 0.02f);
    EXPECT_TRUE(a.isOnNavMesh());
    const Vector3 there = At(a);
    engine.RunSeconds(0.5);
    EXPECT_EQ(At(a), there);
    // With no mesh near the point Warp returns false, and the agent then counts as being off the
    // mesh.
    EXPECT_FALSE(a.Warp({60, 0, 60}));
    EXPECT_FALSE(a.isOnNavMesh());
}

TEST_F(NavAgentTest, AgentTurnsTowardItsMotionAtItsAngularSpeed) {
    NavAgent& a = Agent({0, 0, 0});
    a.angularSpeed = 120;
    a.SetDestination({8, 0, 0});  // a quarter turn to the right of its forward (+Z)
    engine.Frame();
    // 120 degrees a second over 60 frames is 2 degrees a frame. A full second would allow 120, so
    // reading 90 afterwards shows that the turn ends at the direction of motion and does not
    // overshoot.
    EXPECT_NEAR(a.transform().eulerAngles().y, 2.0f, 0.05f);
    engine.RunSeconds(1);
    EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 0.05f);
}

TEST_F(NavAgentTest, AgentTurnedByOtherCodeTurnsBackTowardItsMotion) {
    // Walking straight it faces its motion and is not turned again; a turn by other code or
    // by a parent is still seen.
    for (const bool byParent : {false, true}) {
        SCOPED_TRACE(byParent ? "by its parent" : "itself");
        Transform& holder = scene().Create("Holder").transform();
        NavAgent& a = Agent({-9, 0, 0});
        a.transform().SetParent(&holder);
        a.angularSpeed = 120;
        a.SetDestination({9, 0, 0});
        engine.RunSeconds(1);
        ASSERT_NE(a.velocity(), Vector3(0));
        EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 0.05f);
        const Vector3 at = At(a);
        if (byParent) {
            // Turned a quarter to the left about the agent: it stays where it is.
            holder.set_position(at);
            // Moving the holder carried the agent along, so it is put back. It then sits exactly
            // at the holder's origin, and the turn that follows changes its facing from 90 to 0
            // without moving it.
            a.transform().set_position(at);
            holder.set_rotation(FromEuler({0, -90, 0}));
        } else {
            a.transform().set_rotation(Identity());
        }
        EXPECT_NEAR(Magnitude(At(a) - at), 0, 1e-4f);
        EXPECT_NEAR(a.transform().eulerAngles().y, 0.0f, 0.05f);
        engine.RunSeconds(0.25);  // 15 frames of 2 degrees
        EXPECT_NEAR(a.transform().eulerAngles().y, 30.0f, 0.5f);
        // Takes this round's agent out of play before the next round starts another one from the
        // same place.
        holder.gameObject().SetActive(false);
    }
}

TEST_F(NavAgentTest, BaseOffsetLiftsTheObjectAboveTheMesh) {
    NavAgent& a = Agent({-3, 1, 0});
    // The object is held 1 above the mesh point under it. The destination is given at height 0,
    // yet the object must arrive at height 1.
    a.baseOffset = 1;
    a.SetDestination({3, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0, 0, 0); }, 10));
    EXPECT_NEAR(At(a).y, 1, 0.02f);
    EXPECT_NEAR(At(a).x, 3, 1e-3f);
}

TEST_F(NavAgentTest, ManyAgentsAskingAtOnceAreAllServedOverSeveralFrames) {
    // Small enough that one frame serves some of the forty requests but not all. The rest stay
    // pending and are taken up in later frames.
    scene().System<NavSystem>().pathBudget = 60;
    Wall({0, 1, 0}, {14, 2, 0.4f});
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 40; ++i) {
        NavAgent& a = Agent({-8.0f + 0.4f * static_cast<float>(i), 0, -6});
        // Starts run from x = -8 to 7.6 and the goals mirror them across the wall, which is open
        // only beyond x = -7 and 7. All agents thus need a detour, and the final check shows that
        // each got the path to its own goal.
        a.SetDestination({8.0f - 0.4f * static_cast<float>(i), 0, 6});
        agents.push_back(&a);
    }
    engine.Frame();
    int pending = 0;
    for (NavAgent* a : agents) pending += a->pathPending() ? 1 : 0;
    EXPECT_GT(pending, 0);
    EXPECT_LT(pending, 40);
    ASSERT_TRUE(RunUntil(
        [&] {
            for (NavAgent* a : agents)
                if (a->pathPending() || a->velocity() != Vector3(0, 0, 0)) return false;
            return true;
        },
        30));
    for (int i = 0; i < 40; ++i)
        EXPECT_LT(Magnitude(At(*agents[i]) - Vector3(8.0f - 0.4f * static_cast<float>(i), 0, 6)),
                  1e-3f)
            << i;
}

TEST_F(NavAgentTest, InstantiatedAgentKeepsItsValuesAndWalksOnItsOwn) {
    GameObject& t = scene().CreateTemplate("Customer");
    NavAgent& authored = t.AddComponent<NavAgent>();
    authored.speed = 2;
    authored.stoppingDistance = 0.01f;
    NavAgent& a = *Instantiate(t, {-4, 0, 0}, Identity()).GetComponent<NavAgent>();
    NavAgent& b = *Instantiate(t, {-4, 0, 3}, Identity()).GetComponent<NavAgent>();
    EXPECT_EQ(a.speed, 2);
    a.SetDestination({4, 0, 0});
    engine.RunSeconds(1);
    EXPECT_NEAR(Magnitude(a.velocity()), 2, 1e-4f);
    // The second copy was given no destination, so any motion would mean that the copies share
    // state. Its position is compared exactly because a standing agent must not be nudged at all.
    EXPECT_EQ(b.velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(At(b), Vector3(-4, 0, 3));
}

TEST_F(NavAgentTest, AgentFieldsAndStateAreReachableByName) {
    const TypeInfo* type = Registry::Get().Find("NavAgent");
    // A failed ASSERT leaves the test here, so the uses of type below do not meet a null pointer.
    ASSERT_NE(type, nullptr);
    for (const char* field :
         {"speed", "acceleration", "angularSpeed", "stoppingDistance", "autoBraking", "radius",
          "height", "baseOffset", "destination", "isStopped", "velocity", "remainingDistance",
          "pathPending", "hasPath", "isOnNavMesh"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
    ASSERT_NE(type->FindMethod("ResetPath"), nullptr);

    NavAgent& a = Agent({-5, 0, 0});
    const FieldInfo* destination = type->FindField("destination");
    // Setting the property by name must do more than store a value: it has to start the walk just
    // as SetDestination does.
    destination->property->set(&a, Json::array({5, 0, 0}));
    engine.RunSeconds(1);
    EXPECT_GT(Magnitude(a.velocity()), 0);
    EXPECT_TRUE(Registry::Call(a, "ResetPath"));
    EXPECT_EQ(type->FindField("velocity")->property->get(&a), Json::array({0, 0, 0}));
}

TEST_F(NavAgentTest, SceneWithoutFloorLeavesAgentsStandingAndSaysWhy) {
    // Replaces the scene for which SetUp built a floor, so the agent below has nothing to walk on.
    engine.NewScene("Bare");
    NavAgent& a = Agent({0, 0, 0});
    // The request is accepted even without a mesh. It is not made again after the floor appears,
    // so the agent must have kept it to reach x = 3 in the end.
    EXPECT_TRUE(a.SetDestination({3, 0, 0}));
    engine.RunSeconds(0.5);
    EXPECT_EQ(At(a), Vector3(0, 0, 0));
    EXPECT_FALSE(a.isOnNavMesh());
    bool said = false;
    // The wording of the log line is part of the test: changing that phrase in the message means
    // changing it here too.
    for (const std::string& line : Log::Recent())
        said = said || line.find("no walkable floor") != std::string::npos;
    EXPECT_TRUE(said);
    // A floor switched on later is built before the next step, and the agent goes.
    Floor({0, -0.05f, 0}, {10, 0.1f, 10});
    ASSERT_TRUE(RunUntil([&] { return !a.pathPending() && a.velocity() == Vector3(0, 0, 0); }, 5));
    EXPECT_LT(Magnitude(At(a) - Vector3(3, 0, 0)), 1e-3f);
}
