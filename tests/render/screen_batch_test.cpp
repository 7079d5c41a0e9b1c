// Turning 2D items into triangles: order, fills and what is skipped.
#include "render/screen_batch.hpp"

#include <gtest/gtest.h>

namespace render {
namespace {

// Gives Build a layer for each sprite name without loading textures. "coin" and "rounded" both
// land on layer 3, so the tests tell pictures apart by paint and shape, not by layer.
float LayerOf(const std::string& name) {
    if (name.empty()) return kPlainLayer;
    if (name == "blob") return kBlobLayer;
    return 3.0f;
}

// Starts inside out, so the first vertex sets both corners. A batch without vertices leaves lo at
// 1e9 and hi at -1e9, which matches no expected box.
struct Box2 {
    glm::vec2 lo{1e9f}, hi{-1e9f};
};

Box2 Bounds(const ScreenBatch& batch) {
    Box2 b;
    for (const ScreenVertex& v : batch.vertices()) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}

ScreenBatch BatchOf(const std::vector<ScreenItem>& items) {
    ScreenBatch batch;
    batch.Build(items, nullptr, LayerOf);
    return batch;
}

// The position is the low corner, so the rectangle spans (100, 200) to (300, 300) with its centre
// at (200, 250). Its sides differ so that mixing up width and height shows.
RectItem Rect(Fill fill, float amount, const std::string& sprite = {}) {
    RectItem r;
    r.position = {100, 200};
    r.size = {200, 100};
    r.sprite = sprite;
    r.fill = fill;
    r.fillAmount = amount;
    return r;
}

TEST(ScreenBatch, FillsShowOnlyTheirShareOfTheRectangle) {
    struct Case {
        Fill fill;
        float amount;
        const char* sprite;
        glm::vec2 lo, hi;
    };
    // A quarter of the 200 width ends at x = 150, and half of the 100 height ends at y = 250. An
    // amount of 3 must act as 1. Radial fills sweep clockwise from the centre with y pointing up,
    // so a quarter covers only x 200 to 300 and y 250 to 300.
    const Case cases[] = {
        {Fill::None, 0.2f, "", {100, 200}, {300, 300}},
        {Fill::Horizontal, 0.25f, "", {100, 200}, {150, 300}},
        {Fill::Vertical, 0.5f, "", {100, 200}, {300, 250}},
        {Fill::Horizontal, 3.0f, "", {100, 200}, {300, 300}},
        {Fill::Horizontal, 0.5f, "rounded", {100, 200}, {200, 300}},
        {Fill::Radial, 0.25f, "", {200, 250}, {300, 300}},  // twelve to three o'clock
        {Fill::Radial, 0.5f, "", {200, 200}, {300, 300}},   // the right half
    };
    for (const Case& c : cases) {
        Box2 b = Bounds(BatchOf({Rect(c.fill, c.amount, c.sprite)}));
        SCOPED_TRACE(testing::Message() << int(c.fill) << " " << c.amount << " " << c.sprite);
        EXPECT_NEAR(b.lo.x, c.lo.x, 1e-3);
        EXPECT_NEAR(b.lo.y, c.lo.y, 1e-3);
        EXPECT_NEAR(b.hi.x, c.hi.x, 1e-3);
        EXPECT_NEAR(b.hi.y, c.hi.y, 1e-3);
    }
}

// Four reasons to draw nothing: a zero share, a share that is not a number, full transparency and
// no height. They go into one batch, so a single vertex from any of them fails the test.
TEST(ScreenBatch, EmptyOrInvisibleRectanglesMakeNoTriangles) {
    RectItem none = Rect(Fill::Horizontal, 0.0f);
    RectItem nan = Rect(Fill::Radial, std::nanf(""));
    RectItem clear = Rect(Fill::None, 1.0f);
    clear.color.a = 0.0f;
    RectItem flat = Rect(Fill::None, 1.0f);
    flat.size.y = 0.0f;
    EXPECT_TRUE(BatchOf({none, nan, clear, flat}).vertices().empty());
}

// The angle is in degrees. A quarter turn swaps the half sizes 100 and 50 around the centre (200,
// 250), giving x 200 ± 50 and y 250 ± 100.
TEST(ScreenBatch, RotationTurnsTheRectangleAboutItsCentre) {
    RectItem r = Rect(Fill::None, 1.0f);
    r.rotation = 90.0f;
    Box2 b = Bounds(BatchOf({r}));
    EXPECT_NEAR(b.lo.x, 150, 1e-3);
    EXPECT_NEAR(b.hi.x, 250, 1e-3);
    EXPECT_NEAR(b.lo.y, 150, 1e-3);
    EXPECT_NEAR(b.hi.y, 350, 1e-3);
}

// A plain rectangle is six vertices, so the first two share a run of 12, the picture takes 12 to
// 17 and the last one starts at 18. That last one must not join the first run although the paint
// is the same, or it would be drawn before the picture.
TEST(ScreenBatch, RunsKeepTheItemOrderAndMergeNeighboursOfOnePaint) {
    RectItem plain = Rect(Fill::None, 1.0f);
    RectItem picture = Rect(Fill::None, 1.0f, "coin");
    ScreenBatch batch = BatchOf({plain, plain, picture, plain});
    ASSERT_EQ(batch.runs().size(), 3u);
    EXPECT_EQ(batch.runs()[0].paint, Paint::Plain);
    EXPECT_EQ(batch.runs()[0].count, 12);
    EXPECT_EQ(batch.runs()[1].paint, Paint::Picture);
    EXPECT_EQ(batch.runs()[2].paint, Paint::Plain);
    EXPECT_EQ(batch.runs()[2].first, 18);
}

TEST(ScreenBatch, PanelsInTheWorldKeepTheirDepthAtEachCornerAndRunsOfTheirOwn) {
    RectItem world = Rect(Fill::None, 1.0f);
    world.depth.tested = true;
    world.depth.slope = {0.001f, -0.002f};
    world.depth.offset = 0.9f;
    world.rotation = 30.0f;
    RectItem screen = Rect(Fill::None, 1.0f);
    ScreenBatch batch = BatchOf({world, world, screen});
    // Two world panels of one paint share a run; the screen's panel has its own.
    ASSERT_EQ(batch.runs().size(), 2u);
    EXPECT_TRUE(batch.runs()[0].depthTested);
    EXPECT_EQ(batch.runs()[0].count, 12);
    EXPECT_FALSE(batch.runs()[1].depthTested);
    for (std::size_t i = 0; i < batch.vertices().size(); ++i) {
        const ScreenVertex& v = batch.vertices()[i];
        // Depth is a plane over the turned corner positions: at the centre (200, 250) it would be
        // 0.2 - 0.5 + 0.9 = 0.6. The first 12 vertices are the two world panels; the screen's
        // panel stays at 0.
        const float expected = i < 12 ? 0.001f * v.position.x - 0.002f * v.position.y + 0.9f : 0;
        EXPECT_NEAR(v.depth, expected, 1e-6) << "vertex " << i;
    }
}

TEST(ScreenBatch, RoundedCornersStayRoundWhenStretched) {
    RectItem r = Rect(Fill::None, 1.0f, "rounded");
    r.cornerRadius = 10.0f;
    ScreenBatch batch = BatchOf({r});
    // Nine slices; the corner slice is the radius across whatever the rectangle's size.
    ASSERT_EQ(batch.vertices().size(), 9u * 6u);
    // Index 2 relies on the emission order: the bottom-left slice comes first and its third vertex
    // is the corner diagonally opposite (100, 200).
    const ScreenVertex& corner = batch.vertices()[2];  // top-right of the bottom-left slice
    EXPECT_EQ(corner.position, glm::vec2(110, 210));
}

}  // namespace
}  // namespace render
