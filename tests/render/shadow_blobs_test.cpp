// Where the soft shadows fall.
#include "render/shadow_blobs.hpp"

#include <gtest/gtest.h>

namespace render {
namespace {

const glm::vec3 kSunOverhead{0, -1, 0};
const glm::vec4 kSolid{1, 1, 1, 1};

ShapeItem Floor() {
    return {Shape::Plane, Trs({0, 0, 0}, {1, 0, 0, 0}, {20, 1, 20}), kSolid, false};
}

ShapeItem BoxAt(glm::vec3 centre, glm::vec3 size = glm::vec3(1.0f)) {
    return {Shape::Box, Trs(centre, {1, 0, 0, 0}, size), kSolid, true};
}

std::vector<ShadowBlob> Place(const std::vector<ShapeItem>& shapes, glm::vec3 sun = kSunOverhead) {
    std::vector<ShadowBlob> blobs;
    PlaceShadowBlobs(shapes, sun, 0.4f, blobs);
    return blobs;
}

TEST(ShadowBlobs, BoxOnTheFloorGetsAFullBlobRightUnderIt) {
    auto blobs = Place({Floor(), BoxAt({2, 0.5f, 3})});
    ASSERT_EQ(blobs.size(), 1u);  // the floor casts none
    EXPECT_NEAR(blobs[0].centre.x, 2, 1e-4);
    EXPECT_NEAR(blobs[0].centre.y, 0, 1e-4);
    EXPECT_NEAR(blobs[0].centre.z, 3, 1e-4);
    EXPECT_NEAR(blobs[0].opacity, 0.4f, 1e-4);
    EXPECT_GT(blobs[0].radius.x, 0.5f);
}

TEST(ShadowBlobs, ItemOnATableShadowsTheTableTopNotTheFloor) {
    auto blobs =
        Place({Floor(), BoxAt({0, 0.5f, 0}, {3, 1, 2}), BoxAt({0.5f, 1.1f, 0}, glm::vec3(0.2f))});
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_NEAR(blobs[1].centre.y, 1.0f, 1e-4);
    EXPECT_NEAR(blobs[1].radius.x, blobs[1].radius.y, 1e-4);
    EXPECT_LT(blobs[1].radius.x, 0.2f);
}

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
    EXPECT_TRUE(Place({Floor(), BoxAt({0, -2.0f, 0})}).empty());
}

TEST(ShadowBlobs, RotatedShapeUsesItsTurnedExtent) {
    ShapeItem beam{
        Shape::Box,
        Trs({0, 0.5f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), {4, 1, 1}),
        kSolid, true};
    auto blobs = Place({Floor(), beam});
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_GT(blobs[0].radius.y, 3.0f * blobs[0].radius.x);
}

}  // namespace
}  // namespace render
