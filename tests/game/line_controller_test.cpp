// The path line: the lengths and poses of its segments along given corners, a path longer than
// the line, and the line over a real navigation mesh from the first source point that has a
// path (an open floor, a blocked front, nowhere to go).
#include "game/customers/line_controller.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/fx/sprite_renderer.hpp"
#include "engine/nav/navfloor.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Each test gets a fresh engine whose scene holds one line of eight hidden sprite segments. Some
// tests call DrawPath directly with chosen corners and read back segment sizes, positions and
// active flags. The others build floors and walls, name the two ends through SetEnds and let fixed
// steps run, so that the line finds and draws its own path. In both, corner 0 is the target's end
// and the last corner the player's.
class PathLine : public ::testing::Test {
  protected:
    PathLine() {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        line = &MakeLine(8);
    }

    // Segments are children of the line in creation order, so child index s is segment s. They
    // start inactive, so whatever Active() counts on a line was switched on by the controller.
    LineController& MakeLine(int segments) {
        GameObject& o = engine.scene().Create("PathLine");
        LineController& l = o.AddComponent<LineController>();
        for (int i = 0; i < segments; ++i) {
            GameObject& s = engine.scene().Create("Segment", &o.transform());
            s.AddComponent<SpriteRenderer>();
            s.SetActive(false);
        }
        return l;
    }
    Transform& Segment(int i) { return *line->transform().child(i); }
    Vector2 SizeOf(int i) { return Segment(i).gameObject().GetComponent<SpriteRenderer>()->size; }
    // Looks at `line` alone; segments of a second line made by MakeLine are not counted.
    int Active() {
        int n = 0;
        for (Transform* s : line->transform().children())
            if (s->gameObject().activeSelf()) ++n;
        return n;
    }
    GameObject& Floor(Vector3 center, Vector3 size) {
        GameObject& o = engine.scene().Create("Floor");
        NavFloor& f = o.AddComponent<NavFloor>();
        f.center = center;
        f.size = size;
        return o;
    }
    // The yaw is in degrees about y: 0 faces +z, 180 faces -z. It matters for targets, whose
    // source points lie ahead of and behind them.
    Transform& Point(const char* name, Vector3 at, float yaw = 0) {
        GameObject& o = engine.scene().Create(name);
        o.transform().SetPositionAndRotation(at, FromEuler({0, yaw, 0}));
        return o.transform();
    }
    // Counts fixed steps rather than frames, because a frame need not contain exactly one step.
    // The target count is taken relative to now, so calls can follow each other within a test.
    void RunPhysicsSteps(int steps) {
        const auto target = engine.clock().fixedStepCount + static_cast<std::uint64_t>(steps);
        while (engine.clock().fixedStepCount < target) engine.Frame();
    }

    Engine engine;
    LineController* line = nullptr;
};

// With baseScale 5, the last segment is span * 5 * 1.16, so 4 gives 23.2. One before it uses span
// + 1 and drops the fraction: 4 gives 29, and 1 gives 11.6, cut to 11. A span under one unit gives
// plain 5 in either place.
TEST_F(PathLine, SegmentsTakeTheLengthsOfTheirSpans) {
    struct Case {
        const char* what;
        std::vector<float> spans;    // distances between successive corners, along x
        std::vector<float> lengths;  // the drawn length of each segment
    };
    const Case cases[] = {
        {"a short middle segment is never below baseScale", {0.5f, 4}, {5, 23.2f}},
        {"a middle segment is one unit longer, stretched, in whole units", {4, 4}, {29, 23.2f}},
        {"a straight path is one segment, the last", {4}, {23.2f}},
        {"a short last segment is never below baseScale", {4, 0.5f}, {29, 5}},
        {"a span of exactly one unit is not short", {1, 1}, {11, 5.8f}},
        {"corners on top of each other", {0, 2}, {5, 11.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vector3> corners{{0, 0, 0}};
        for (float span : c.spans) corners.push_back(corners.back() + Vector3(span, 0, 0));
        line->DrawPath(corners);
        // The cases share one line, so going from two spans to one also checks that the segment no
        // longer needed is hidden again.
        EXPECT_EQ(Active(), static_cast<int>(c.lengths.size()));
        for (std::size_t s = 0; s < c.lengths.size(); ++s) {
            EXPECT_FLOAT_EQ(SizeOf(static_cast<int>(s)).x, 5.0f) << s;
            EXPECT_NEAR(SizeOf(static_cast<int>(s)).y, c.lengths[s], 1e-4f) << s;
        }
        EXPECT_EQ(line->corners, corners);
    }
}

TEST_F(PathLine, ASegmentLiesMidwayAimedAtItsNextCornerThenTurnedInItsOwnSpace) {
    line->rotateTo = {-90, 0, 0};
    const std::vector<Vector3> corners{{0, 0, 0}, {0, 0, 4}, {3, 0, 4}};
    // The same path drawn three times must give the same pose. If rotateTo were added to the
    // rotation left by the previous draw, the segments would end up turned by -270 degrees instead
    // of -90.
    for (int redraw = 0; redraw < 3; ++redraw) line->DrawPath(corners);  // drawn whole each time
    for (int s = 0; s < 2; ++s) {
        const Vector3 from = corners[static_cast<std::size_t>(s)];
        const Vector3 to = corners[static_cast<std::size_t>(s) + 1];
        EXPECT_LT(Magnitude(Segment(s).position() - (from + to) * 0.5f), 1e-5f) << s;
        // Turned by -90 about its own x: its length (local y) runs back toward the target's
        // side, its face (local z) looks up.
        EXPECT_LT(Magnitude(Segment(s).up() - Normalized(from - to)), 1e-4f) << s;
        EXPECT_LT(Magnitude(Segment(s).forward() - vec::up), 1e-4f) << s;
    }
}

TEST_F(PathLine, ARedrawLaysOnlyTheSegmentsWhoseCornersOrPoseChanged) {
    // A player on the move changes the segment nearest them; the rest of the line stands.
    // A segment moved or hidden by other code, the line moved, or a line with another look, is
    // laid again.
    const std::vector<Vector3> corners{{0, 0, 0}, {0, 0, 4}, {3, 0, 4}, {3, 0, 8}};
    line->DrawPath(corners);
    // A transform's version serves as a write detector: an equal number before and after a redraw
    // means that the segment was left alone, which comparing positions could not show.
    auto versions = [&] {
        return std::vector<unsigned>{Segment(0).version(), Segment(1).version(),
                                     Segment(2).version()};
    };
    auto laidAlong = [&](const std::vector<Vector3>& c) {
        for (int s = 0; s < 3; ++s) {
            const Vector3 mid =
                (c[static_cast<std::size_t>(s)] + c[static_cast<std::size_t>(s) + 1]) * 0.5f;
            EXPECT_LT(Magnitude(Segment(s).position() - mid), 1e-5f) << s;
            EXPECT_TRUE(Segment(s).gameObject().activeSelf()) << s;
        }
    };
    std::vector<unsigned> before = versions();
    std::vector<Vector3> walked = corners;
    // Only the last corner moves, by 0.1, so just segment 2 gets a new midpoint, from z 6 to z
    // 5.95. Segments 0 and 1 keep both their corners.
    walked.back() = {3, 0, 7.9f};
    line->DrawPath(walked);
    laidAlong(walked);
    EXPECT_EQ(versions()[0], before[0]);
    EXPECT_EQ(versions()[1], before[1]);
    EXPECT_NE(versions()[2], before[2]);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a segment moved by hand",
         [&] {
             Segment(1).set_position({20, 0, 20});
         }},
        {"a segment hidden by hand", [&] { Segment(0).gameObject().SetActive(false); }},
        {"the line itself moved",
         [&] {
             line->transform().set_position({1, 0, 0});
         }},
        {"the line's look changed",
         [&] {
             line->rotateTo = {-90, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The corners are the same as in the previous draw, so a redraw that compared corners
        // alone would skip the work and leave the disturbed segment wrong. The changes add up: the
        // line stays moved while its look is changed.
        line->DrawPath(walked);
        laidAlong(walked);
    }
    // Turned by -90 about its own x once the look changed: its face looks up.
    EXPECT_LT(Magnitude(Segment(1).forward() - vec::up), 1e-4f);
    // As the last segment it keeps its fraction: 3.9 * 5 * 1.16 = 22.62.
    EXPECT_NEAR(Segment(2).gameObject().GetComponent<SpriteRenderer>()->size.y,
                Magnitude(walked[3] - walked[2]) * line->baseScale * 1.16f, 1e-4f);
}

TEST_F(PathLine, ALongerPathThanTheLineShowsTheStretchNearestThePlayer) {
    LineController& shortLine = MakeLine(2);
    // Corner 0 is the target's end, the last corner the player's.
    const std::vector<Vector3> corners{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}};
    // Four spans meet two segments, so the two spans at the target's end are dropped. Child 0
    // covers x 4 to 6 with its middle at 5, child 1 covers 6 to 8 with its middle at 7. The stored
    // corners still hold the whole path.
    shortLine.DrawPath(corners);
    Transform& a = *shortLine.transform().child(0);
    Transform& b = *shortLine.transform().child(1);
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(b.gameObject().activeSelf());
    EXPECT_LT(Magnitude(a.position() - Vector3(5, 0, 0)), 1e-5f);
    EXPECT_LT(Magnitude(b.position() - Vector3(7, 0, 0)), 1e-5f);
    EXPECT_NEAR(b.gameObject().GetComponent<SpriteRenderer>()->size.y, 2 * 5 * 1.16f, 1e-4f)
        << "the player's end is still the last segment";
    EXPECT_EQ(shortLine.corners.size(), corners.size());
}

TEST_F(PathLine, SwitchedOffItHidesEverySegmentAndStopsRedrawing) {
    // The box is 0.1 thick and centred at -0.05, which puts its top at y 0, the height at which
    // the points stand.
    Floor({0, -0.05f, 0}, {30, 0.1f, 30});
    Transform& player = Point("Player", {-6, 0, 0});
    Transform& target = Point("Target", {6, 0, 0});
    line->SetEnds(player, target);
    RunPhysicsSteps(2);
    ASSERT_GE(Active(), 1);
    line->SetWork(false);
    EXPECT_EQ(Active(), 0);
    player.set_position({-6, 0, 6});
    RunPhysicsSteps(2);
    EXPECT_EQ(Active(), 0);
    // The player has moved 6 units, so a tolerance of 0.6 allows for small path offsets yet still
    // fails if the line had followed.
    EXPECT_LT(Magnitude(line->corners.back() - Vector3(-6, 0, 0)), 0.6f) << "not redrawn";
}

TEST_F(PathLine, FollowsTheNavigationPathFromTheFirstSourcePointThatHasOne) {
    // An open floor with a wall across it; a target with a box right in front of it.
    Floor({0, -0.05f, 0}, {40, 0.1f, 30});
    GameObject& wall = engine.scene().Create("Wall");
    wall.transform().set_position({0, 0, 0});
    NavStatic& w = wall.AddComponent<NavStatic>();
    // The wall covers z -8 to 8 on a floor reaching from -15 to 15, so a way across remains past
    // either end.
    w.center = {0, 1, 0};
    w.size = {1, 2, 16};
    GameObject& block = engine.scene().Create("Block");
    block.transform().set_position({10, 0, 3});
    NavStatic& b = block.AddComponent<NavStatic>();
    b.center = {0, 1, 0};
    // The box covers z 1.5 to 4.5. For the target at z 1 facing +z, the point 1.5 ahead is z 2.5,
    // inside the box, so the point 2 behind, z -1, is used. Turned round, 1.5 ahead is z -0.5,
    // which is free.
    b.size = {3, 2, 3};

    struct Case {
        const char* what;
        Vector3 target;
        float yaw;       // the target faces +z turned by this
        Vector3 source;  // where corner 0 lies
        bool roundWall;  // the path bends round the wall's end
    };
    const Case cases[] = {
        {"an open front: 1.5 ahead", {6, 0, -2}, 0, {6, 0, -0.5f}, true},
        {"a blocked front: 2 behind", {10, 0, 1}, 0, {10, 0, -1}, true},
        {"the same turned round: 1.5 ahead again", {10, 0, 1}, 180, {10, 0, -0.5f}, true},
        {"on the player's side: straight", {-4, 0, -9}, 0, {-4, 0, -7.5f}, false},
    };
    Transform& player = Point("Player", {-6, 0, -2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform& target = Point("Target", c.target, c.yaw);
        line->SetEnds(player, target);
        RunPhysicsSteps(2);
        ASSERT_GE(line->corners.size(), 2u);
        const Vector3 first = line->corners.front();
        // Height is left out of the comparison, so only the place on the floor counts.
        EXPECT_LT(Magnitude(Vector3(first.x, 0, first.z) - c.source), 0.1f);
        const Vector3 last = line->corners.back();
        EXPECT_LT(Magnitude(Vector3(last.x, 0, last.z) - player.position()), 0.1f);
        EXPECT_EQ(line->corners.size() > 2, c.roundWall);
        EXPECT_EQ(Active(), static_cast<int>(line->corners.size()) - 1);
        // The line still refers to this target, but SetEnds gives it another before the next frame
        // runs. The `engine::` prefix finds the namespace even though the fixture has a member
        // called `engine`, since lookup before `::` ignores variables.
        engine::Destroy(target.gameObject());
    }

    // Nowhere to go: every source point is off the floor. What was drawn stays.
    const std::vector<Vector3> before = line->corners;
    const int shown = Active();
    // The floor ends at x 20 and z 15, so the points ahead of and behind this target both miss it.
    Transform& lost = Point("Lost", {100, 0, 100});
    line->SetEnds(player, lost);
    RunPhysicsSteps(3);
    EXPECT_TRUE(line->set);
    EXPECT_EQ(line->corners, before);
    EXPECT_EQ(Active(), shown);
}

TEST_F(PathLine, AStandingLineIsDrawnAgainWhenWhatItLeadsBetweenChanges) {
    Floor({0, -0.05f, 0}, {40, 0.1f, 30});
    Transform& player = Point("Player", {-6, 0, -2});
    Transform& target = Point("Target", {6, 0, -2});
    line->SetEnds(player, target);
    RunPhysicsSteps(3);
    ASSERT_EQ(line->corners.size(), 2u);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The order matters, as each change stays in force for the cases after it. The wall covers z 0
    // to 16 and blocks the straight way only because the player has already walked to z 8: that
    // way crosses x 0 at about z 2.25. From the starting place at z -2 it would pass beside the
    // wall.
    const Case cases[] = {
        {"the player walks off",
         [&] {
             player.set_position({-6, 0, 8});
         },
         [&] { EXPECT_LT(Magnitude(line->corners.back() - Vector3(-6, 0, 8)), 0.1f); }},
        {"the target turns round",
         [&] {
             target.set_rotation(FromEuler({0, 180, 0}));
         },
         [&] { EXPECT_LT(Magnitude(line->corners.front() - Vector3(6, 0, -3.5f)), 0.1f); }},
        {"a wall goes up between them",
         [&] {
             GameObject& wall = engine.scene().Create("Wall");
             NavStatic& w = wall.AddComponent<NavStatic>();
             w.center = {0, 1, 8};
             w.size = {1, 2, 16};
         },
         [&] { EXPECT_GT(line->corners.size(), 2u); }},
        {"switched off and on again",
         [&] {
             line->SetWork(false);
             line->SetWork(true);
         },
         [&] { EXPECT_EQ(Active(), static_cast<int>(line->corners.size()) - 1); }},
        {"drawn along other corners by hand",
         [&] {
             // This leaves both ends where they were, so the line has to notice that its drawn
             // corners are no longer those of its own path.
             line->DrawPath({{0, 0, 0}, {1, 0, 0}});
         },
         [&] { EXPECT_LT(Magnitude(line->corners.back() - player.position()), 0.1f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        RunPhysicsSteps(2);
        c.check();
        // Holds after every change because these paths need no more than the line's eight
        // segments; a longer path would show fewer segments than it has spans.
        EXPECT_EQ(Active(), static_cast<int>(line->corners.size()) - 1);
    }
}

}  // namespace
