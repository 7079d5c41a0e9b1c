// Where the soft shadows fall.
#include "render/shadow_blobs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace render {
namespace {

// The way the light travels, not the way to the sun, so a positive x pushes shadows towards
// positive x.
const glm::vec3 kSunOverhead{0, -1, 0};
const glm::vec4 kSolid{1, 1, 1, 1};

ShapeItem Floor() {
    return {Shape::Plane, Trs({0, 0, 0}, {1, 0, 0, 0}, {20, 1, 20}), kSolid, false};
}

// The size is the full edge length, so a box rests on the floor when its centre is at half its
// height.
ShapeItem BoxAt(glm::vec3 centre, glm::vec3 size = glm::vec3(1.0f)) {
    return {Shape::Box, Trs(centre, {1, 0, 0, 0}, size), kSolid, true};
}

std::vector<ShadowBlob> Place(const std::vector<ShapeItem>& shapes, glm::vec3 sun = kSunOverhead) {
    std::vector<ShadowBlob> blobs;
    PlaceShadowBlobs(shapes, sun, 0.4f, blobs);
    return blobs;
}

// With no gap beneath the box the blob keeps the whole strength of 0.4 that Place passes in. Its
// radius must exceed the box's half width of 0.5, so that it shows around the foot.
TEST(ShadowBlobs, BoxOnTheFloorGetsAFullBlobRightUnderIt) {
    auto blobs = Place({Floor(), BoxAt({2, 0.5f, 3})});
    ASSERT_EQ(blobs.size(), 1u);  // the floor casts none
    EXPECT_NEAR(blobs[0].centre.x, 2, 1e-4);
    EXPECT_NEAR(blobs[0].centre.y, 0, 1e-4);
    EXPECT_NEAR(blobs[0].centre.z, 3, 1e-4);
    EXPECT_NEAR(blobs[0].opacity, 0.4f, 1e-4);
    EXPECT_GT(blobs[0].radius.x, 0.5f);
}

// The table's top is at 0.5 + 0.5 = 1 and the item's underside at 1.1 - 0.1 = 1, so the item rests
// on the table. Blobs come in the order of the shapes that cast them, which makes the item's the
// second.
TEST(ShadowBlobs, ItemOnATableShadowsTheTableTopNotTheFloor) {
    auto blobs =
        Place({Floor(), BoxAt({0, 0.5f, 0}, {3, 1, 2}), BoxAt({0.5f, 1.1f, 0}, glm::vec3(0.2f))});
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_NEAR(blobs[1].centre.y, 1.0f, 1e-4);
    EXPECT_NEAR(blobs[1].radius.x, blobs[1].radius.y, 1e-4);
    EXPECT_LT(blobs[1].radius.x, 0.2f);
}

// The floating box has a gap of 3 below it. This sun moves one unit along x for each unit down,
// but the test asks only for a shift of more than 0.5, not for an exact distance.
TEST(ShadowBlobs, FloatingShapeCastsAFainterWiderBlobPushedAlongTheSun) {
    glm::vec3 sun{1, -1, 0};
    auto resting = Place({Floor(), BoxAt({0, 0.5f, 0})}, sun);
    auto floating = Place({Floor(), BoxAt({0, 3.5f, 0})}, sun);
    ASSERT_EQ(resting.size(), 1u);
    ASSERT_EQ(floating.size(), 1u);
    EXPECT_LT(floating[0].opacity, resting[0].opacity);
    EXPECT_GT(floating[0].radius.x, resting[0].radius.x);
    EXPECT_GT(floating[0].centre.x, resting[0].centre.x + 0.5f);
    EXPECT_NEAR(floating[0].centre.z, 0, 1e-4);
}

// One shape has its flag cleared, one is too faint at alpha 0.1, and one stands beyond the floor's
// edge. Each is otherwise a box at resting height, so only that one difference can take its blob
// away.
TEST(ShadowBlobs, ShapesThatCastNoneOrHaveNothingBelowGetNoBlob) {
    ShapeItem marked = BoxAt({0, 0.5f, 0});
    marked.castShadow = false;
    ShapeItem ghost = BoxAt({3, 0.5f, 0});
    ghost.color.a = 0.1f;
    ShapeItem offTheFloor = BoxAt({30, 0.5f, 0});
    EXPECT_TRUE(Place({Floor(), marked, ghost, offTheFloor}).empty());
}

TEST(ShadowBlobs, NothingIsCastWithZeroStrengthOrFromAShapeBelowItsSupport) {
    std::vector<ShadowBlob> blobs;
    PlaceShadowBlobs({Floor(), BoxAt({0, 0.5f, 0})}, kSunOverhead, 0.0f, blobs);
    EXPECT_TRUE(blobs.empty());
    // A box sunk into the floor still rests on it as long as it is only a little way in.
    EXPECT_EQ(Place({Floor(), BoxAt({0, 0.48f, 0})}).size(), 1u);
    // The underside is at -2.5, so the floor lies above it and cannot hold it up. The box at 0.48
    // is only 0.02 deep.
    EXPECT_TRUE(Place({Floor(), BoxAt({0, -2.0f, 0})}).empty());
}

// The quarter turn about y lays the beam's length of 4 along z, and radius.y is the extent along
// z. The half sizes are 2 and 0.5, a ratio of 4; asking for 3 leaves room for a margin around the
// shape.
TEST(ShadowBlobs, RotatedShapeUsesItsTurnedExtent) {
    ShapeItem beam{
        Shape::Box,
        Trs({0, 0.5f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), {4, 1, 1}),
        kSolid, true};
    auto blobs = Place({Floor(), beam});
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_GT(blobs[0].radius.y, 3.0f * blobs[0].radius.x);
}

// Each caster's support looked for among every shape, as a frame of a few shapes would.
float SupportAmongAll(const std::vector<ShapeItem>& shapes, std::size_t i) {
    const Bounds b = ShapeBounds(shapes[i]);
    // The middle of the bounds seen from above; foot.y holds a z coordinate.
    const glm::vec2 foot((b.lo.x + b.hi.x) * 0.5f, (b.lo.z + b.hi.z) * 0.5f);
    // Stays infinite when nothing lies below, which the caller reads as no blob.
    float support = -INFINITY;
    for (std::size_t j = 0; j < shapes.size(); ++j) {
        const Shape s = shapes[j].shape;
        // Spheres and see-through shapes hold nothing up, though they can cast shadows themselves.
        if (j == i || !(s == Shape::Box || s == Shape::Plane || s == Shape::Cylinder) ||
            shapes[j].color.a < 0.99f)
            continue;
        const Bounds r = ShapeBounds(shapes[j]);
        // A top may be up to 0.05 above the caster's underside, so one sunk by 0.02 still finds
        // its floor. Of the tops that pass, the highest wins.
        if (r.hi.y > b.lo.y + 0.05f || r.hi.y <= support) continue;
        // The borders count as inside, which matters for items centred on a table's edge.
        if (foot.x < r.lo.x || foot.x > r.hi.x || foot.y < r.lo.z || foot.y > r.hi.z) continue;
        support = r.hi.y;
    }
    return support;
}

// A crowded frame: two floors side by side, rows of tables with items on them, items right on
// the tables' edges and corners (where the bins of tops meet), a see-through counter and
// boxes floating over nothing.
TEST(ShadowBlobs, EveryCasterInACrowdedFrameFindsTheTopRightUnderIt) {
    // A fixed seed makes a failing layout come back on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spot(-19.0f, 39.0f), unit(0.0f, 1.0f);
    std::vector<ShapeItem> shapes = {
        Floor(), {Shape::Plane, Trs({20, 0, 0}, {1, 0, 0, 0}, {20, 1, 20}), kSolid, false}};
    for (int t = 0; t < 300; ++t) {
        const glm::vec3 size(0.5f + 2.0f * unit(random), 0.4f + unit(random),
                             0.5f + 2.0f * unit(random));
        const glm::vec3 at(spot(random), size.y * 0.5f, spot(random) * 0.5f);
        shapes.push_back(BoxAt(at, size));
        const float top = size.y;
        // On the table, on its edge and on its corner.
        shapes.push_back(BoxAt({at.x, top + 0.1f, at.z}, glm::vec3(0.2f)));
        // The item's middle is on the table's edge, so rounding may put it on either side; the
        // reference search and the placement must still agree.
        shapes.push_back(BoxAt({at.x + size.x * 0.5f, top + 0.1f, at.z}, glm::vec3(0.2f)));
        shapes.push_back(
            BoxAt({at.x - size.x * 0.5f, top + 0.1f, at.z + size.z * 0.5f}, glm::vec3(0.2f)));
    }
    // At alpha 0.5 the counter casts a shadow but is no support, so the item above it must get its
    // blob on something lower.
    ShapeItem glass = BoxAt({5, 0.5f, 5}, {3, 1, 3});
    glass.color.a = 0.5f;
    shapes.push_back(glass);
    shapes.push_back(BoxAt({5, 1.2f, 5}, glm::vec3(0.2f)));
    shapes.push_back(BoxAt({90, 3, 90}));  // over nothing: no blob
    shapes.push_back({Shape::Sphere, Trs({3, 2, 1}), kSolid, true});
    shapes.push_back({Shape::Cylinder, Trs({-3, 0.5f, 1}), kSolid, true});

    std::vector<ShadowBlob> blobs;
    PlaceShadowBlobs(shapes, kSunOverhead, 0.4f, blobs);
    std::size_t next = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // The same casting rule as the placement: flagged, not a plane, and alpha of at least 0.3.
        // If the two differ, next slips and every later comparison is against the wrong blob.
        if (!shapes[i].castShadow || shapes[i].shape == Shape::Plane || shapes[i].color.a < 0.3f)
            continue;
        const float support = SupportAmongAll(shapes, i);
        if (!std::isfinite(support)) continue;
        ASSERT_LT(next, blobs.size());
        // Compared exactly, so both searches must arrive at the very same top.
        EXPECT_EQ(blobs[next].centre.y, support) << "shape " << i;
        ++next;
    }
    EXPECT_EQ(next, blobs.size());
    // The tables alone bring 300 × 4 = 1200 casters, some of them off the floors. This keeps the
    // test from passing with hardly any blobs compared.
    EXPECT_GT(next, 1000u);
}

}  // namespace
}  // namespace render
