// Boxes, planes and the clipped solids of shapes, without a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/fx/bounds.hpp"
#include "engine/fx/plane.hpp"
#include "engine/fx/shape_hull.hpp"

using namespace engine;

namespace {

// Used for the exact volumes that the faceted hulls are compared with.
constexpr float kPi = 3.14159265f;

// Checks each axis on its own, so a failure shows which coordinate is off.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Scales first, then rotates, then moves, as the product applies to a point from right to left. In
// another order a non-uniform scale would act along turned axes.
glm::mat4 Pose(Vector3 position, Quaternion rotation, Vector3 scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
}

}  // namespace

TEST(BoundsTest, EncapsulateGrowsOnlyAsFarAsNeeded) {
    Bounds b(Vector3(0), Vector3(2));
    // The box spans -1 to 1. Only its right side moves, to 3, which puts the centre at (3 - 1) / 2
    // = 1.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    b.Encapsulate(Vector3(0, 0.5f, 0));  // already inside
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    // This box reaches down to -4 - 0.5 = -4.5, so the height becomes 1 + 4.5 = 5.5 while x and z
    // stay put.
    b.Encapsulate(Bounds(Vector3(0, -4, 0), Vector3(1)));
    EXPECT_EQ(b.min(), Vector3(-1, -4.5f, -1));
    EXPECT_EQ(b.size(), Vector3(4, 5.5f, 2));
}

TEST(BoundsTest, FacesCountAsInsideAndTouchingBoxesIntersect) {
    Bounds unit(Vector3(0), Vector3(2));
    struct Case {
        Vector3 point;
        bool inside;
    } points[] = {{{0, 0, 0}, true},       {{1, 1, 1}, true},      {{-1, 0, 0.5f}, true},
                  {{1.001f, 0, 0}, false}, {{0, -1.2f, 0}, false}, {{0, 0, 3}, false}};
    for (auto& c : points)
        EXPECT_EQ(unit.Contains(c.point), c.inside)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    // Boxes of size 1 centred at 1.5 start at exactly 1, so the fourth meets the unit box along an
    // edge. In the last, z starts at 1.6 - 0.5 = 1.1, and a gap on one axis is enough to keep
    // boxes apart.
    struct Pair {
        Bounds other;
        bool meets;
    } boxes[] = {{Bounds(Vector3(2, 0, 0), Vector3(2)), true},  // face to face
                 {Bounds(Vector3(2.01f, 0, 0), Vector3(2)), false},
                 {Bounds(Vector3(0, 0, 0), Vector3(0.1f)), true},     // inside
                 {Bounds(Vector3(1.5f, 1.5f, 0), Vector3(1)), true},  // edge to edge
                 {Bounds(Vector3(1.5f, 1.5f, 1.6f), Vector3(1)), false}};
    for (auto& c : boxes) {
        EXPECT_EQ(unit.Intersects(c.other), c.meets) << c.other.center.x << "," << c.other.center.z;
        // Asked both ways round, because the answer must not depend on which box does the asking.
        EXPECT_EQ(c.other.Intersects(unit), c.meets);
    }
}

TEST(PlaneTest, SignedDistanceIsPositiveWhereTheNormalPoints) {
    Plane p(Vector3(0, 2, 0), Vector3(0, 1, 0));  // normal is made unit
    // The plane lies at y = 1, so the distance is 4 - 1 = 3. With the normal left at length 2 it
    // would come out as 6.
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(5, 4, 5)), 3);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(0, -1, 0)), -2);
    EXPECT_TRUE(p.GetSide(Vector3(0, 1.1f, 0)));
    EXPECT_FALSE(p.flipped().GetSide(Vector3(0, 1.1f, 0)));
    ExpectNear(p.ClosestPointOnPlane(Vector3(3, 7, -2)), Vector3(3, 1, -2), 1e-6f, "closest");
}

TEST(PlaneTest, PlaneCarriedIntoALocalSpaceKeepsWhichPointsLieOnIt) {
    // Non-uniform scale is the hard case: normals do not turn like points there.
    glm::mat4 m = Pose(Vector3(1, 2, 3), glm::angleAxis(0.7f, Normalized(Vector3(1, 2, 0))),
                       Vector3(2, 0.5f, 3));
    Plane world(Vector3(1, 1, 0), Vector3(0.5f, 2, 3));
    Plane local = world.ToLocal(m);
    // The conversion has to bring the normal back to unit length after the scale, or local
    // distances would be off by a factor.
    EXPECT_NEAR(Magnitude(local.normal), 1, 1e-5f);
    for (Vector3 p : {Vector3(0.3f, -1, 2), Vector3(-2, 0.4f, 0.1f), Vector3(1, 1, -1),
                      Vector3(0.2f, 0.9f, -0.3f)}) {
        Vector3 w(m * glm::vec4(p, 1));
        // Distances differ by the scale along the normal, but never in sign.
        EXPECT_EQ(world.GetDistanceToPoint(w) > 0, local.GetDistanceToPoint(p) > 0)
            << p.x << "," << p.y << "," << p.z;
    }
    // Points of the world plane map to points of the local plane.
    Vector3 onWorld = world.ClosestPointOnPlane(Vector3(4, -1, 2));
    // Checks the plane's position as well as its sides: a point on the world plane, taken back
    // through the inverse pose, must have a local distance of 0.
    Vector3 back(glm::inverse(m) * glm::vec4(onWorld, 1));
    EXPECT_NEAR(local.GetDistanceToPoint(back), 0, 1e-5f);
    Plane again = local.ToWorld(m);
    ExpectNear(again.normal, world.normal, 1e-5f, "round trip normal");
    EXPECT_NEAR(again.distance, world.distance, 1e-5f);
}

TEST(ShapeHullTest, UnclippedSolidsHaveTheirShapesVolume) {
    // Sizes are full extents. The capsule's height of 4 includes its caps: with radius 1, a
    // cylinder 2 long and one whole sphere make up the volume.
    struct Case {
        const char* name;
        MeshShape shape;
        Vector3 size;
        float volume;
    } cases[] = {
        {"box", MeshShape::Box, {2, 3, 4}, 24},
        {"sphere", MeshShape::Sphere, {2, 2, 2}, 4.0f / 3.0f * kPi},
        {"cylinder", MeshShape::Cylinder, {2, 3, 2}, kPi * 3},
        {"capsule", MeshShape::Capsule, {2, 4, 2}, kPi * 2 + 4.0f / 3.0f * kPi},
        {"plane", MeshShape::Plane, {2, 0, 2}, 0},
    };
    for (auto& c : cases) {
        ShapeHull h = ShapeHull::Of(c.shape, Vector3(5, 0, 0), c.size);
        // Faceted round shapes fall a little short of the true volume, never over.
        EXPECT_LE(h.Volume(), c.volume * 1.0001f + 1e-6f) << c.name;
        // Facets may lose up to 7 percent. The small constant in the upper limit gives the flat
        // plane, whose volume is 0, some room for rounding.
        EXPECT_GE(h.Volume(), c.volume * 0.93f) << c.name;
        Bounds b = h.BoundsIn(glm::mat4(1.0f));
        ExpectNear(b.center, Vector3(5, 0, 0), 1e-5f, c.name);
        // Although the volume falls short, the outermost corners must touch the full size on every
        // axis.
        ExpectNear(b.size(), c.size, 1e-5f, c.name);
    }
}

TEST(ShapeHullTest, TwoSidesOfACutAddUpToTheWhole) {
    // One cut straight across x, one slanted on all axes, and one at y = 0.9, which runs through
    // the capsule's round cap: at height 2.5 and radius 1 its straight part ends at 0.25.
    const Plane cuts[] = {Plane(Vector3(1, 0, 0), Vector3(0.3f, 0, 0)),
                          Plane(Vector3(1, 1, 0.5f), Vector3(0.1f, -0.2f, 0)),
                          Plane(Vector3(0, 1, 0), Vector3(0, 0.9f, 0))};
    for (MeshShape shape :
         {MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule})
        for (const Plane& cut : cuts) {
            ShapeHull whole = ShapeHull::Of(shape, Vector3(0), Vector3(2, 2.5f, 2));
            // Clip changes the hull it is called on, so each side needs its own copy.
            ShapeHull a = whole, b = whole;
            a.Clip(cut);
            b.Clip(cut.flipped());
            EXPECT_NEAR(a.Volume() + b.Volume(), whole.Volume(), whole.Volume() * 1e-4f)
                << static_cast<int>(shape);
            float lo = 0, hi = 0;
            // Span yields the lowest and highest signed distance to the cut. Both pieces are
            // measured against the same unflipped plane, so a must stay at or above 0 and b at or
            // below it.
            a.Span(cut, lo, hi);
            EXPECT_GE(lo, -1e-5f) << "piece a reaches past the cut";
            b.Span(cut, lo, hi);
            EXPECT_LE(hi, 1e-5f) << "piece b reaches past the cut";
        }
}

TEST(ShapeHullTest, ClipPlanesThatMissOrSwallowTheShape) {
    ShapeHull box = ShapeHull::Of(MeshShape::Box, Vector3(0), Vector3(2));
    ShapeHull kept = box;
    kept.Clip(Plane(Vector3(0, 1, 0), Vector3(0, -1, 0)));  // along the bottom face: all kept
    EXPECT_FLOAT_EQ(kept.Volume(), 8);
    // A plane that only grazes a face must not leave extra or doubled corners behind.
    EXPECT_EQ(kept.points().size(), 8u);
    ShapeHull gone = box;
    // Only the top face touches the kept side. A remainder without thickness counts as nothing, so
    // the hull is empty and not a flat sheet.
    gone.Clip(Plane(Vector3(0, 1, 0), Vector3(0, 1, 0)));  // above the top face
    EXPECT_TRUE(gone.empty());
    EXPECT_FLOAT_EQ(gone.Volume(), 0);
    // A wedge: two cuts leave a prism of a quarter of the box.
    ShapeHull wedge = box;
    wedge.Clip(Plane(Vector3(1, 0, 0), Vector3(0)));
    wedge.Clip(Plane(Vector3(0, 0, 1), Vector3(0)));
    EXPECT_NEAR(wedge.Volume(), 2, 1e-5f);
    Bounds b = wedge.BoundsIn(glm::mat4(1.0f));
    // Both cuts are upright, so y keeps its full range of -1 to 1 while x and z lose their
    // negative halves.
    ExpectNear(b.min(), Vector3(0, -1, 0), 1e-6f, "wedge min");
    ExpectNear(b.max(), Vector3(1, 1, 1), 1e-6f, "wedge max");
}
