// The physics' geometry on its own: how deep shapes overlap and which way they part, and where
// a moving sphere or a ray first touches a shape.
#include "engine/physics/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks the geometry queries on WorldShape in two ways: tables of simple poses with answers
// worked out by hand, and odd poses where only a property of the answer is checked. Each table row
// carries its shapes and expected answer, and one loop per test runs the rows and labels failures
// with the row's name. Penetration and Overlap are asked about the same pairs, so they have to
// agree. Sweeps treat a ray as a sphere of radius zero. The tests share only constants and small
// builders, so they can run in any order.
const float kRoot2 = std::sqrt(2.0f);

// glm::angleAxis wants radians and an axis of unit length, hence the conversion here.
Quaternion AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0, 1, 0)); }
Quaternion AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0, 0, 1)); }
// The half extents come before the rotation here, but after it in WorldShape::Box. Vector3(0.5f)
// gives sides of length 1, and the sides may differ. The default rotation is the identity, written
// with w first.
WorldShape Cube(Vector3 c, Vector3 half, Quaternion r = Quaternion(1, 0, 0, 0)) {
    return WorldShape::Box(c, r, half);
}

// The tolerance holds for each axis by itself, not for the distance between the points. A failure
// doesn't end the test, so the remaining axes are still compared.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const std::string& what) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Rows with overlaps set to false leave normal and depth empty, and the loop never reads them.
struct OverlapCase {
    std::string name;
    WorldShape first, second;
    bool overlaps;
    Vector3 normal;  // of the smallest way, from first to second
    // How far second has to move along normal until the two only touch.
    float depth;
};

}  // namespace

// Shapes that only touch count as apart: two spheres of radius 1 with centres 2 apart must report
// no overlap.
TEST(ShapeOverlap, SmallestWayOutMatchesTheGeometry) {
    // A unit box turned by 45 degrees reaches 0.5 * root 2 = 0.707 along x, so beside an unturned
    // one the limit is 1.207: centres 1.1 apart overlap by 0.107, and 1.25 apart are clear. For
    // the sphere at the edge, the nearest box point is (0.5, 0.5, 0), 0.424 from its centre, which
    // leaves a depth of 0.076. The sphere deep inside has 0.3 to go to the face plus its radius
    // 0.2, so 0.5.
    const std::vector<OverlapCase> cases = {
        {"spheres apart",
         WorldShape::Sphere({0, 0, 0}, 1),
         WorldShape::Sphere({2.5f, 0, 0}, 1),
         false,
         {},
         0},
        {"spheres just touching",
         WorldShape::Sphere({0, 0, 0}, 1),
         WorldShape::Sphere({2, 0, 0}, 1),
         false,
         {},
         0},
        {"spheres along x",
         WorldShape::Sphere({0, 0, 0}, 1),
         WorldShape::Sphere({1.5f, 0, 0}, 1),
         true,
         {1, 0, 0},
         0.5f},
        {"box sunk into the box below",
         Cube({0, 0, 0}, Vector3(0.5f)),
         Cube({0, 0.9f, 0}, Vector3(0.5f)),
         true,
         {0, 1, 0},
         0.1f},
        {"boxes side by side apart",
         Cube({0, 0, 0}, Vector3(0.5f)),
         Cube({1.01f, 0, 0}, Vector3(0.5f)),
         false,
         {},
         0},
        {"box turned 45 degrees beside a box",
         Cube({0, 0, 0}, Vector3(0.5f)),
         Cube({1.1f, 0, 0}, Vector3(0.5f), AboutY(45)),
         true,
         {1, 0, 0},
         0.5f + 0.5f * kRoot2 - 1.1f},
        {"box turned 45 degrees just clear",
         Cube({0, 0, 0}, Vector3(0.5f)),
         Cube({1.25f, 0, 0}, Vector3(0.5f), AboutY(45)),
         false,
         {},
         0},
        {"sphere resting into a box",
         Cube({0, 0, 0}, {1, 0.5f, 1}),
         WorldShape::Sphere({0, 0.9f, 0}, 0.5f),
         true,
         {0, 1, 0},
         0.1f},
        {"sphere at a box's edge",
         Cube({0, 0, 0}, Vector3(0.5f)),
         WorldShape::Sphere({0.8f, 0.8f, 0}, 0.5f),
         true,
         {1 / kRoot2, 1 / kRoot2, 0},
         0.5f - 0.3f * kRoot2},
        {"sphere deep inside a box",
         Cube({0, 0, 0}, Vector3(1)),
         WorldShape::Sphere({0.7f, 0, 0}, 0.2f),
         true,
         {1, 0, 0},
         0.5f},
        {"box under a sphere (sphere first)",
         WorldShape::Sphere({0, 0.9f, 0}, 0.5f),
         Cube({0, 0, 0}, {1, 0.5f, 1}),
         true,
         {0, -1, 0},
         0.1f},
        {"capsule lying on a box",
         Cube({0, 0, 0}, {2, 0.5f, 2}),
         WorldShape::Capsule({-1, 0.9f, 0}, {1, 0.9f, 0}, 0.5f),
         true,
         {0, 1, 0},
         0.1f},
        {"capsule end dipping into a box corner region",
         Cube({0, 0, 0}, Vector3(0.5f)),
         WorldShape::Capsule({0.3f, 0.8f, 0}, {0.3f, 2, 0}, 0.5f),
         true,
         {0, 1, 0},
         0.2f},
        {"crossed capsules",
         WorldShape::Capsule({-1, 0, 0}, {1, 0, 0}, 0.5f),
         WorldShape::Capsule({0, 0.8f, -1}, {0, 0.8f, 1}, 0.5f),
         true,
         {0, 1, 0},
         0.2f},
        {"capsule and sphere apart",
         WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
         WorldShape::Sphere({0, 2.6f, 0}, 1),
         false,
         {},
         0},
        {"sphere on a turned box's face",
         Cube({0, 0, 0}, Vector3(0.5f), AboutZ(90)),
         WorldShape::Sphere({0, 0.9f, 0}, 0.5f),
         true,
         {0, 1, 0},
         0.1f},
    };
    for (const auto& c : cases) {
        Contact contact;
        const bool got = Penetration(c.first, c.second, contact);
        // A wrong answer ends the whole test, because the checks below would otherwise read a
        // contact that doesn't belong to the case.
        ASSERT_EQ(c.overlaps, got) << c.name;
        EXPECT_EQ(c.overlaps, Overlap(c.first, c.second)) << c.name;
        if (!got) continue;
        // The sign matters: the sphere and box that give (0, 1, 0) with the box first must give
        // (0, -1, 0) with the sphere first.
        ExpectNear(c.normal, contact.smallest().normal, 1e-4f, c.name);
        EXPECT_NEAR(c.depth, contact.smallest().depth, 1e-4f) << c.name;
        // The other ways may be up to 5 percent shorter than the one called smallest: at a depth
        // of 0.1, about 0.095 still passes. The 1e-6 absorbs rounding.
        for (int k = 1; k < contact.count; ++k)
            EXPECT_GE(contact.ways[static_cast<std::size_t>(k)].depth + 1e-6f,
                      contact.smallest().depth * 0.95f)
                << c.name << ": no way is much shorter than the first";
    }
}

// Uses poses whose normal and depth are awkward to work out by hand, so Overlap judges the answer
// of Penetration instead of a table.
TEST(ShapeOverlap, MovingAlongTheSmallestWayPartsTheShapes) {
    // Whatever the shapes, pushing the second one out by the reported way leaves them touching
    // at most.
    const std::vector<std::pair<WorldShape, WorldShape>> pairs = {
        {Cube({0, 0, 0}, {1, 0.2f, 1}, AboutY(30)),
         Cube({0.3f, 0.25f, 0.1f}, Vector3(0.2f), AboutZ(20))},
        {Cube({0, 0, 0}, Vector3(0.5f), AboutZ(45)),
         WorldShape::Capsule({0.2f, 0.5f, 0}, {0.2f, 1.5f, 0.3f}, 0.3f)},
        {WorldShape::Capsule({0, 0, 0}, {1, 1, 0}, 0.4f),
         WorldShape::Sphere({0.6f, 0.3f, 0}, 0.3f)},
        {Cube({0, 0, 0}, Vector3(0.5f)), Cube({0.2f, 0.1f, 0.05f}, Vector3(0.5f),
                                              glm::normalize(Quaternion(0.9f, 0.2f, 0.3f, 0.1f)))},
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Contact contact;
        ASSERT_TRUE(Penetration(pairs[i].first, pairs[i].second, contact)) << "pair " << i;
        WorldShape moved = pairs[i].second;
        // The extra 1e-3 carries the shape just past contact, so that rounding in normal or depth
        // can't leave a sliver of overlap.
        moved.Translate(contact.smallest().normal * (contact.smallest().depth + 1e-3f));
        EXPECT_FALSE(Overlap(pairs[i].first, moved)) << "pair " << i;
    }
}

// A quarter turn about y swaps the box's half extents 1 and 0.25 between x and z, so around the
// centre (1, 2, 3) x runs from 0.75 to 1.25 and z from 2 to 4. The capsule's segment grows by its
// radius on each axis, so y runs from -0.5 to 2.5.
TEST(ShapeBounds, TurnedBoxAndCapsuleBoundsEncloseThem) {
    const Aabb box = Cube({1, 2, 3}, {1, 0.5f, 0.25f}, AboutY(90)).Bounds();
    ExpectNear({1 - 0.25f, 1.5f, 2}, box.min, 1e-5f, "box min");
    ExpectNear({1 + 0.25f, 2.5f, 4}, box.max, 1e-5f, "box max");
    const Aabb capsule = WorldShape::Capsule({0, 0, 0}, {0, 2, 0}, 0.5f).Bounds();
    ExpectNear({-0.5f, -0.5f, -0.5f}, capsule.min, 1e-6f, "capsule min");
    ExpectNear({0.5f, 2.5f, 0.5f}, capsule.max, 1e-6f, "capsule max");
}

namespace {

// A sphere sent from origin along direction for at most maxDistance. The distance, point and
// normal are compared only for rows that hit.
struct SweepCase {
    std::string name;
    WorldShape shape;
    Vector3 origin;
    float radius;
    // Need not have unit length: {3, 0, 0} must still give a distance of 4, in world units and not
    // in multiples of the vector.
    Vector3 direction;
    float maxDistance;
    bool hits;
    // The path of the sphere's centre, not the way to the touched point: from x -5 to a face at -1
    // with radius 0.5 it is 3.5.
    float distance;
    // The point lies on the shape's surface, and the normal faces the arriving sphere.
    Vector3 point, normal;
};

}  // namespace

TEST(SphereSweep, FirstTouchMatchesTheGeometry) {
    // Half extents of 1 put the faces at -1 and 1, so the box is 2 wide.
    const WorldShape unit = Cube({0, 0, 0}, Vector3(1));
    // The radius adds to the segment's ends, so the cap tops out at y 1.5 and a ray from y 5
    // travels 3.5.
    const WorldShape upright = WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f);
    // The grazing sphere's centre runs 0.3 above the box's edge, so it stops sqrt(0.25 - 0.09) =
    // 0.4 before it: distance 3.6, normal (-0.4, 0.3) / 0.5 = (-0.8, 0.6). A sphere that touches
    // at the start reports distance 0, the nearest point of the shape, and the reversed direction
    // as normal instead of the face's own.
    const std::vector<SweepCase> cases = {
        {"ray into a box face",
         unit,
         {-5, 0, 0},
         0,
         {1, 0, 0},
         100,
         true,
         4,
         {-1, 0, 0},
         {-1, 0, 0}},
        {"sphere into a box face",
         unit,
         {-5, 0.5f, 0},
         0.5f,
         {1, 0, 0},
         100,
         true,
         3.5f,
         {-1, 0.5f, 0},
         {-1, 0, 0}},
        {"sphere grazing a box edge",
         unit,
         {-5, 1.3f, 0},
         0.5f,
         {1, 0, 0},
         100,
         true,
         3.6f,
         {-1, 1, 0},
         {-0.8f, 0.6f, 0}},
        {"sphere passing over a box", unit, {-5, 1.6f, 0}, 0.5f, {1, 0, 0}, 100, false, 0, {}, {}},
        {"ray that stops short", unit, {-5, 0, 0}, 0, {1, 0, 0}, 3.9f, false, 0, {}, {}},
        {"direction not of unit length",
         unit,
         {-5, 0, 0},
         0,
         {3, 0, 0},
         100,
         true,
         4,
         {-1, 0, 0},
         {-1, 0, 0}},
        {"ray onto a box corner turned 45 degrees",
         Cube({0, 0, 0}, Vector3(1), AboutZ(45)),
         {-5, 0, 0},
         0,
         {1, 0, 0},
         100,
         true,
         5 - kRoot2,
         {-kRoot2, 0, 0},
         {-1, 0, 0}},
        {"sphere up into a sphere",
         WorldShape::Sphere({0, 0, 0}, 1),
         {0, -5, 0},
         1,
         {0, 1, 0},
         100,
         true,
         3,
         {0, -1, 0},
         {0, -1, 0}},
        {"ray into a capsule's side",
         upright,
         {-5, 0.5f, 0},
         0,
         {1, 0, 0},
         100,
         true,
         4.5f,
         {-0.5f, 0.5f, 0},
         {-1, 0, 0}},
        {"ray down onto a capsule's cap",
         upright,
         {0, 5, 0},
         0,
         {0, -1, 0},
         100,
         true,
         3.5f,
         {0, 1.5f, 0},
         {0, 1, 0}},
        {"sphere missing a capsule",
         upright,
         {-5, 0, 1.2f},
         0.5f,
         {1, 0, 0},
         100,
         false,
         0,
         {},
         {}},
        {"sphere already touching at the start",
         unit,
         {1.2f, 0, 0},
         0.5f,
         {0, 1, 0},
         10,
         true,
         0,
         {1, 0, 0},
         {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SweepHit hit;
        const bool got = SphereSweep(c.shape, c.origin, c.radius, c.direction, c.maxDistance, hit);
        ASSERT_EQ(c.hits, got) << c.name;
        if (!got) continue;
        EXPECT_NEAR(c.distance, hit.distance, 1e-4f) << c.name;
        ExpectNear(c.point, hit.point, 1e-4f, c.name + " point");
        ExpectNear(c.normal, hit.normal, 1e-4f, c.name + " normal");
    }
}

TEST(SphereSweep, SweptSphereStopsExactlyAtContact) {
    // Property: at the reported distance the sphere touches; a little further it overlaps.
    const std::vector<WorldShape> shapes = {
        Cube({0.3f, 0.2f, 0}, {0.7f, 0.4f, 0.5f},
             glm::normalize(Quaternion(0.8f, 0.3f, 0.4f, 0.2f))),
        WorldShape::Capsule({0.2f, -0.5f, 0.1f}, {-0.3f, 0.8f, 0.4f}, 0.35f),
        WorldShape::Sphere({0.1f, 0.4f, -0.2f}, 0.6f),
    };
    const std::vector<Vector3> origins = {{-4, 0.3f, 0.1f}, {-3, 1.2f, -0.6f}, {-4, -0.6f, 0.4f}};
    // Misses are skipped in the loop, so without this count a sweep that never hits would pass.
    int hits = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s)
        for (std::size_t o = 0; o < origins.size(); ++o) {
            SweepHit hit;
            // Unit length is needed here, because the distance is multiplied back onto dir to find
            // where the sphere stopped.
            const Vector3 dir = glm::normalize(Vector3(0, 0.3f, 0) - origins[o]);
            if (!SphereSweep(shapes[s], origins[o], 0.4f, dir, 20, hit)) continue;
            ++hits;
            const Vector3 at = origins[o] + dir * hit.distance;
            // With the centre outside the shape, the nearest surface point is exactly one radius
            // away at contact.
            const float gap = glm::length(shapes[s].ClosestPoint(at) - at);
            EXPECT_NEAR(0.4f, gap, 2e-3f) << "shape " << s << " origin " << o;
            // One hundredth further must overlap, which catches a sweep that stops too early.
            EXPECT_TRUE(Overlap(
                shapes[s], WorldShape::Sphere(origins[o] + dir * (hit.distance + 0.01f), 0.4f)))
                << "shape " << s << " origin " << o;
        }
    // Three shapes times three origins.
    EXPECT_EQ(9, hits) << "every sweep aims at the shapes";
}
