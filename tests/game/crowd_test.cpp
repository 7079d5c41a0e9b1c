// Passers-by: the crowd control creates its passers-by in waves, three in the first tenth of a
// second and then about three a second, near random points of its circuit; each keeps one look
// and walks the circuit round and round starting from the first point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "game/customers/client_crowd.hpp"
#include "game/customers/crowd_control.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Fixture with a level floor and a crowd control whose circuit is a square of four child points,
// built in code. The constructor runs no frame, so a test can set toSpawn before the control's
// first frame.
class Crowd : public ::testing::Test {
  protected:
    Crowd() : files(SceneFiles::DefaultContentDir()) {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        // The centre lies half the thickness below zero, which puts the walking surface at y = 0,
        // level with the points.
        auto& floor = scene().Create("Floor").AddComponent<NavFloor>();
        floor.center = {0, -0.05f, 0};
        floor.size = {60, 0.1f, 60};
        GameObject& o = scene().Create("Crowd");
        // Listed in walking order round the square, so neighbours are 20 units apart and a point's
        // index here is the index the tests use in control->points.
        for (Vector3 p :
             {Vector3{-10, 0, -10}, Vector3{10, 0, -10}, Vector3{10, 0, 10}, Vector3{-10, 0, 10}}) {
            GameObject& point = scene().Create("Point", &o.transform());
            point.transform().set_position(p);
        }
        control = &o.AddComponent<CrowdControl>();
        control->clientTemplate = &files.Template(scene(), "Passerby");
    }
    Scene& scene() { return engine.scene(); }
    std::vector<ClientCrowd*> Passersby() { return scene().FindObjectsOfType<ClientCrowd>(); }

    Engine engine;
    SceneFiles files;
    CrowdControl* control = nullptr;
};

TEST(CrowdTiming, PasserbyIComesAfterThreeITenthsPlusATenthWholeSeconds) {
    struct Case {
        int i, seconds;
    };
    // The delay is (3i + 1) / 10 rounded down: i = 2 gives 0.7 and so 0, i = 7 gives 2.2 and so 2.
    // For i = 3 and i = 33 the sum is exactly 1 and 10, where a slight rounding error would drop a
    // whole second.
    const Case cases[] = {{0, 0}, {2, 0},  {3, 1},   {6, 1},   {7, 2},
                          {9, 2}, {10, 3}, {33, 10}, {100, 30}};
    for (const Case& k : cases)
        EXPECT_EQ(CrowdControl::SpawnDelay(k.i), k.seconds) << "i = " << k.i;
}

TEST_F(Crowd, PassersbyComeInWavesAtWholeSeconds) {
    control->toSpawn = 10;
    engine.Frame();
    const double start = engine.clock().time;
    struct Moment {
        double at;
        std::size_t count;
    };
    // With ten to spawn, i = 0 to 2 come at 0 s, 3 to 6 at 1 s and 7 to 9 at 2 s, hence 3, 7 and
    // 10. Each change is sampled just before and just after its second.
    const Moment moments[] = {{0.1, 3}, {0.95, 3}, {1.05, 7}, {1.95, 7}, {2.05, 10}, {5, 10}};
    for (const Moment& m : moments) {
        // Runs only the time left until the moment, measured from start, so frame rounding does
        // not add up from one step to the next.
        engine.RunSeconds(start + m.at - engine.clock().time);
        EXPECT_EQ(Passersby().size(), m.count) << m.at << " s after start";
    }
    // Passers-by are parented to the control too, so the list must not pick them up.
    EXPECT_EQ(control->points.size(), 4u) << "the points are the control's children only";
}

TEST_F(Crowd, PasserbyStartsNearAPointAimsFirstNearPointZeroAndWalksTheCircuit) {
    control->toSpawn = 1;
    engine.Frame();
    engine.Frame();
    ASSERT_EQ(Passersby().size(), 1u);
    ClientCrowd& p = *Passersby()[0];
    const Vector3 at = p.transform().position();
    float nearestPoint = 1e9f;
    // The offset is drawn separately for x and z, so the larger of the two is compared; a straight
    // distance could reach 1.41.
    for (const auto& pt : control->points)
        nearestPoint = std::min(nearestPoint, std::max(std::abs(at.x - pt->position().x),
                                                       std::abs(at.z - pt->position().z)));
    EXPECT_LE(nearestPoint, 1.0f + 1e-3f) << "within a unit of a point on each axis";
    EXPECT_EQ(p.transform().parent(), &control->transform());
    EXPECT_FALSE(p.agent->autoBraking);
    EXPECT_GE(p.agent->speed, 2.2f - 1.0f - 1e-4f);
    EXPECT_LE(p.agent->speed, 2.2f + 1.0f + 1e-4f);

    auto aimsNear = [&](int point) {
        const Vector3 d =
            p.agent->destination() - control->points[static_cast<std::size_t>(point)]->position();
        return std::abs(d.x) <= 1.0f + 1e-3f && std::abs(d.z) <= 1.0f + 1e-3f;
    };
    EXPECT_TRUE(aimsNear(0));
    // destPoint is already one ahead of the point being walked to.
    EXPECT_EQ(p.destPoint, 1);
    // Round the square and back to the start; it turns to the next point only once it has come
    // within half a unit of where it aimed, itself within a unit of the point on each axis.
    for (int next : {1, 2, 3, 0}) {
        ASSERT_TRUE([&] {
            // At most 30 s per side; the slowest walker, at 1.2 units a second, needs about 17 s
            // for 20 units.
            for (int f = 0; f < 60 * 30; ++f) {
                if (aimsNear(next) && p.destPoint == (next + 1) % 4) return true;
                engine.Frame();
            }
            return false;
        }()) << "toward point "
             << next;
        // Adding 3 modulo 4 steps back one point without going negative: next = 0 gives 3.
        const Vector3 reached =
            control->points[static_cast<std::size_t>((next + 3) % 4)]->position();
        const Vector3 d = p.transform().position() - reached;
        EXPECT_LT(std::hypot(d.x, d.z), 0.5f + std::sqrt(2.0f) + 0.1f)
            << "left point " << (next + 3) % 4;
    }
}

TEST_F(Crowd, OneSeedGivesTheSameCrowdWhicheverCompilerBuiltTheGame) {
    // The draws come in a fixed order: spawn point, x then z near it, look, speed, x then z
    // near the first point.
    engine.Frame();
    // A copy taken just before the spawn, so replaying it yields the same draws without advancing
    // the engine's own generator.
    Random expected = engine.random();
    control->SpawnClient();
    ASSERT_EQ(Passersby().size(), 1u);
    ClientCrowd& p = *Passersby()[0];
    // One draw per statement fixes the order, which C++ leaves open between the arguments of a
    // single call.
    const int point = expected.Int(0, 3);
    const float x = expected.Float(-1, 1);
    const float z = expected.Float(-1, 1);
    const int look = expected.Int(0, 2);
    const float speed = expected.Float(-1, 1);
    const float toX = expected.Float(-1, 1);
    const float toZ = expected.Float(-1, 1);

    const Vector3 spawnedAt =
        control->points[static_cast<std::size_t>(point)]->position() + Vector3(x, 0, z);
    EXPECT_NEAR(p.transform().position().x, spawnedAt.x, 1e-4f);
    EXPECT_NEAR(p.transform().position().z, spawnedAt.z, 1e-4f);
    EXPECT_TRUE(p.variants[static_cast<std::size_t>(look)]->activeSelf());
    EXPECT_NEAR(p.agent->speed, 2.2f + speed, 1e-4f);
    const Vector3 aim = control->points[0]->position() + Vector3(toX, 0, toZ);
    EXPECT_NEAR(p.agent->destination().x, aim.x, 1e-4f);
    EXPECT_NEAR(p.agent->destination().z, aim.z, 1e-4f);
}

TEST_F(Crowd, PasserbyKeepsOneLookAndDropsTheOthersThreeSecondsLater) {
    control->toSpawn = 1;
    engine.Frame();
    engine.Frame();
    ClientCrowd& p = *Passersby()[0];
    // Dropped looks keep their slot in variants but test as null, so count(false) gives the looks
    // that still exist.
    auto count = [&](bool activeOnly) {
        int n = 0;
        for (const auto& v : p.variants)
            if (v && (!activeOnly || v->activeSelf())) ++n;
        return n;
    };
    EXPECT_EQ(count(true), 1);
    EXPECT_EQ(count(false), 3);
    engine.RunSeconds(3.1);
    EXPECT_EQ(count(false), 1);
    EXPECT_EQ(count(true), 1);
}

TEST_F(Crowd, PasserbyWithoutPointsStandsStill) {
    // Made directly from the template, bypassing the control, so that it can be given an empty
    // circuit.
    GameObject& o = Instantiate(*control->clientTemplate, {0, 0, 0}, Identity());
    auto* p = o.GetComponent<ClientCrowd>();
    p->InitClient({});
    engine.RunSeconds(1);
    EXPECT_EQ(p->destPoint, 0);
    EXPECT_LT(Magnitude(o.transform().position()), 1e-3f);
}

}  // namespace
