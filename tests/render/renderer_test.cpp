// Drawing into a real (hidden) window and reading the pixels back. Runs under a virtual X
// server; skipped when no display can be opened.
#include "render/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <glm/geometric.hpp>
#include <set>

#include "render/camera_math.hpp"
#include "tests/render/gl_suite.hpp"

namespace render {
namespace {

using gltest::GlSuite;
// Pixel positions written out in the tests, such as (300, 300), have to lie inside this size.
constexpr glm::ivec2 kSize = gltest::kSuiteSize;

// Each test fills list_, calls Draw and checks pixels counted from the bottom left. It starts from
// a black background and an unrotated camera ten units behind the origin looking along +Z, so a
// shape at the origin lands in the middle of the picture.
class RendererTest : public GlSuite<RendererTest> {
  protected:
    void SetUp() override {
        GlSuite::SetUp();
        // The base SetUp may have skipped the test, which ends only that function and not this
        // one.
        if (IsSkipped()) return;
        list_ = DrawList();
        list_.clearColor = {0, 0, 0, 1};
        list_.camera.position = {0, 0, -10};
        list_.camera.rotation = glm::quat(1, 0, 0, 0);
    }
    Image Draw() {
        renderer_->Draw(list_, window_->framebufferSize());
        // Read before Present, because a swap leaves the back buffer's contents undefined.
        Image image = window_->ReadPixels();
        window_->Present();
        return image;
    }
    // The camera looks straight down from `height` above the origin, +Z up the screen.
    void LookDown(float height) {
        list_.camera.position = {0, height, 0};
        // A quarter turn about X carries the view direction from +Z to -Y and the up direction
        // from +Y to +Z.
        list_.camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    }
    glm::ivec2 PixelOf(glm::vec3 world) const {
        glm::vec3 s = WorldToScreen(list_.camera, window_->framebufferSize(), world);
        return {int(s.x), int(s.y)};
    }
    static float Brightness(glm::u8vec4 p) { return (p.r + p.g + p.b) / 3.0f; }

    DrawList list_;
};

TEST_F(RendererTest, ScreenshotHasTheWindowSizeAndShowsMoreThanOneColour) {
    list_.clearColor = {0.2f, 0.4f, 0.6f, 1};
    list_.AddShape(Shape::Box, Trs({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(2)), {1, 0, 0, 1});
    Image image = Draw();
    EXPECT_EQ(image.width, kSize.x);
    EXPECT_EQ(image.height, kSize.y);
    std::set<std::uint32_t> colours;
    // Looks at every 97th pixel, at four bytes each, which is enough to tell a picture from a flat
    // fill.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4 * 97)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 1u);
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153: the clear colour reaches the screen with no
    // gamma conversion.
    EXPECT_EQ(image.AtFromBottom(5, 5), glm::u8vec4(51, 102, 153, 255));
}

TEST_F(RendererTest, SavedScreenshotIsAPngFile) {
    list_.AddShape(Shape::Sphere, Trs({0, 0, 0}), {0, 1, 0, 1});
    // Draw() is not used here because it presents, and the picture has to be saved before the
    // swap.
    renderer_->Draw(list_, window_->framebufferSize());
    std::string path = testing::TempDir() + "render_screenshot.png";
    std::string error;
    ASSERT_TRUE(window_->SavePng(path, &error)) << error;
    window_->Present();
    std::ifstream file(path, std::ios::binary);
    char magic[8] = {};
    file.read(magic, 8);
    // A PNG file starts with a non-letter byte, and the three letters follow it.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(window_->SavePng("/no/such/dir/shot.png", &error));
    EXPECT_NE(error.find("/no/such/dir/shot.png"), std::string::npos);
}

TEST_F(RendererTest, TextPixelsAppearWhereTheLabelIsDrawnAndNowhereElse) {
    TextItem& label = list_.AddText("12.3K", {270, 300}, 48, {1, 1, 1, 1});
    glm::vec2 size = renderer_->MeasureText(label.text, label.fontSize);
    ASSERT_GT(size.x, 50);
    Image image = Draw();
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize.y; ++y) {
        for (int x = 0; x < kSize.x; ++x) {
            if (Brightness(image.AtFromBottom(x, y)) < 128) continue;
            // The label is centred on its position, so half the measured size lies to each side;
            // two pixels more allow for soft glyph edges.
            bool near = std::abs(x - 270) <= size.x / 2 + 2 && std::abs(y - 300) <= size.y / 2 + 2;
            (near ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, OutlinedTextHasADarkRimAroundBrightGlyphs) {
    list_.clearColor = {0.5f, 0.5f, 0.5f, 1};
    TextItem& label = list_.AddText("I", {270, 480}, 120, {1, 1, 1, 1});
    label.outlineWidth = 6;
    label.outlineColor = {0, 0, 0, 1};
    Image image = Draw();
    // Walk right from the middle of the stroke: white, then black, then the grey background.
    std::vector<float> row;
    // Sixty pixels have to reach past half the stroke and the 6-pixel outline, so that the last
    // one is plain background.
    for (int x = 270; x < 330; ++x) row.push_back(Brightness(image.AtFromBottom(x, 480)));
    auto firstBelow = std::find_if(row.begin(), row.end(), [](float b) { return b < 30; });
    ASSERT_NE(firstBelow, row.end());
    // The middle of the stroke must stay white, which shows that the outline lies around the glyph
    // and not over it.
    EXPECT_GT(row.front(), 220);
    EXPECT_NEAR(row.back(), 128, 2);
}

TEST_F(RendererTest, ShapesAppearWhereTheCameraProjectsThem) {
    struct Case {
        glm::vec3 at;
        glm::vec4 color;
    };
    const Case cases[] = {
        {{3, 0, 0}, {1, 0, 0, 1}}, {{-3, 2, 5}, {0, 0, 1, 1}}, {{0, -4, 2}, {0, 1, 0, 1}}};
    // Full ambient light and no sun give every face the shape's own colour, so the pixels can be
    // compared exactly. The colours use only 0 and 1, which survive the trip through 8 bits
    // unchanged.
    list_.light.skyAmbient = list_.light.groundAmbient = glm::vec3(1.0f);
    list_.light.color = glm::vec3(0.0f);
    for (const Case& c : cases) list_.AddShape(Shape::Box, Trs(c.at), c.color);
    Image image = Draw();
    for (const Case& c : cases) {
        glm::ivec2 p = PixelOf(c.at);
        EXPECT_EQ(glm::vec4(image.AtFromBottom(p.x, p.y)) / 255.0f,
                  glm::vec4(glm::vec3(c.color), 1))
            << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

TEST_F(RendererTest, FaceTurnedToTheSunIsLitAndTheOutsideOfShapesIsWhatShows) {
    // The sun shines along the camera's view, so every face the camera can see is lit;
    // drawing the insides instead would show faces turned away from it.
    list_.light.direction = {0, 0, 1};
    list_.light.color = glm::vec3(0.6f);
    // A face square to the sun gets 0.6 + 0.2 = 0.8 of white, about 204, while one turned away
    // gets the ambient 0.2, about 51; the limit of 190 tells them apart.
    list_.light.skyAmbient = list_.light.groundAmbient = glm::vec3(0.2f);
    for (Shape s : {Shape::Box, Shape::Sphere, Shape::Cylinder, Shape::Capsule}) {
        list_.shapes.clear();
        list_.AddShape(s, Trs({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(3)), {1, 1, 1, 1});
        Image image = Draw();
        EXPECT_GT(Brightness(image.AtFromBottom(kSize.x / 2, kSize.y / 2)), 190) << int(s);
    }
}

TEST_F(RendererTest, SeeThroughShapesBlendFarToNearWhateverTheirListOrder) {
    LookDown(10);
    list_.light.skyAmbient = list_.light.groundAmbient = glm::vec3(1.0f);
    list_.light.color = glm::vec3(0.0f);
    // Near red listed first, far blue second: drawing in list order would put blue on top.
    list_.AddShape(Shape::Plane, Trs({0, 2, 0}, glm::quat(1, 0, 0, 0), glm::vec3(4)),
                   {1, 0, 0, 0.5f});
    list_.AddShape(Shape::Plane, Trs({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(4)),
                   {0, 0, 1, 0.5f});
    glm::u8vec4 p = Draw().AtFromBottom(kSize.x / 2, kSize.y / 2);
    // Far blue over black gives 128 blue; near red at half strength over it gives 128 red and
    // halves the blue to 64. List order would swap the two numbers.
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.b, 64, 2);
}

TEST_F(RendererTest, BoxOnTheFloorDarkensTheFloorAroundItsFoot) {
    LookDown(12);
    list_.AddShape(Shape::Plane, Trs({0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(30)),
                   {1, 1, 1, 1});
    // A unit box centred at 0.5 stands exactly on the floor and reaches 0.5 to each side.
    list_.AddShape(Shape::Box, Trs({0, 0.5f, 0}), {1, 0, 0, 1});
    list_.shadowStrength = 0.5f;
    Image image = Draw();
    // Just outside the box. Seen from height 12, the top edge at height 1 hides the floor out to
    // 0.5 * 12 / 11, about 0.55, so the pixel at 0.6 shows floor and not box.
    glm::ivec2 foot = PixelOf({0.6f, 0, 0});
    glm::ivec2 away = PixelOf({0, 0, 3});
    EXPECT_LT(Brightness(image.AtFromBottom(foot.x, foot.y)),
              Brightness(image.AtFromBottom(away.x, away.y)) - 20);

    // The counter-check: without shadow both spots must be equal, so the difference above came
    // from the shadow and not from the light or the camera.
    list_.shadowStrength = 0.0f;
    image = Draw();
    EXPECT_EQ(image.AtFromBottom(foot.x, foot.y), image.AtFromBottom(away.x, away.y));
}

TEST_F(RendererTest, FillAmountsCoverOnlyTheirShareOfARectangle) {
    struct Case {
        Fill fill;
        float amount;
        glm::ivec2 covered, bare;
    };
    // The rectangle spans (100, 100) to (300, 300).
    const Case cases[] = {
        {Fill::Horizontal, 0.5f, {150, 200}, {250, 200}},
        {Fill::Vertical, 0.25f, {200, 110}, {200, 200}},
        {Fill::Radial, 0.25f, {260, 260}, {140, 260}},
        {Fill::Radial, 0.75f, {140, 140}, {140, 260}},
    };
    // Horizontal fills from the left, here to x 200, and vertical from the bottom, here to y 150.
    // Radial runs clockwise from the top: a quarter covers the upper right, and three quarters
    // leave only the upper left bare.
    for (const Case& c : cases) {
        // The rectangle of the case before would otherwise still cover the spot that must be bare.
        list_.screen.clear();
        RectItem& r = list_.AddRect({100, 100}, {200, 200}, {1, 1, 1, 1});
        r.fill = c.fill;
        r.fillAmount = c.amount;
        Image image = Draw();
        SCOPED_TRACE(testing::Message() << int(c.fill) << " " << c.amount);
        EXPECT_EQ(Brightness(image.AtFromBottom(c.covered.x, c.covered.y)), 255);
        EXPECT_EQ(Brightness(image.AtFromBottom(c.bare.x, c.bare.y)), 0);
    }
}

TEST_F(RendererTest, LaterScreenItemsCoverEarlierOnes) {
    list_.AddRect({100, 100}, {200, 200}, {1, 0, 0, 1});
    list_.AddIcon("coin", {200, 200}, 150);
    list_.AddRect({150, 150}, {100, 100}, {0, 0, 1, 1});
    Image image = Draw();
    EXPECT_EQ(image.AtFromBottom(200, 200), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(image.AtFromBottom(110, 110), glm::u8vec4(255, 0, 0, 255));
    // The coin spans y 125 to 275 and the blue rectangle starts at 150, so this spot lies on the
    // coin below the blue.
    glm::u8vec4 gold = image.AtFromBottom(200, 135);
    EXPECT_GT(gold.r, gold.b + 60);
}

TEST_F(RendererTest, UnknownSpriteNameIsDrawnPlainAndReportedOnce) {
    list_.AddRect({10, 10}, {50, 50}, {0, 1, 0, 1}, "croissant-of-doom");
    list_.AddRect({70, 10}, {50, 50}, {0, 1, 0, 1}, "croissant-of-doom");
    Image image = Draw();
    // Two items in each of two frames make four chances to complain, and a single mention is
    // allowed.
    Draw();
    EXPECT_EQ(image.AtFromBottom(30, 30), glm::u8vec4(0, 255, 0, 255));
    int mentions = 0;
    for (const std::string& p : renderer_->Problems())
        mentions += p.find("croissant-of-doom") != std::string::npos;
    EXPECT_EQ(mentions, 1);
}

TEST_F(RendererTest, CameraFacingSpriteShowsItsPictureFromAnyAngle) {
    list_.camera.position = {8, 6, -8};
    // Builds a camera that looks at the origin: f is forward, x is right and cross(f, x) is up,
    // and these become the columns of the rotation in the order right, up, forward.
    glm::vec3 f = glm::normalize(-list_.camera.position);
    glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
    list_.camera.rotation = glm::quat_cast(glm::mat3(x, glm::cross(f, x), f));
    SpriteItem& s = list_.AddSprite("circle", {0, 0, 0}, glm::vec2(3), {1, 1, 0, 1});
    s.faceCamera = true;
    Image image = Draw();
    glm::ivec2 centre = PixelOf({0, 0, 0});
    EXPECT_EQ(image.AtFromBottom(centre.x, centre.y), glm::u8vec4(255, 255, 0, 255));
    // The circle's corners are clear.
    glm::ivec2 corner = PixelOf(x * 1.45f + glm::cross(f, x) * 1.45f);
    EXPECT_EQ(image.AtFromBottom(corner.x, corner.y), glm::u8vec4(0, 0, 0, 255));
}

TEST_F(RendererTest, EmptyOrZeroSizedFramesDrawWithoutTrouble) {
    // A window can have no pixels at all, for example while minimised, and the aspect ratio of
    // such a frame cannot be computed by dividing.
    renderer_->Draw(list_, {0, 0});
    // The value matches no real shape and must draw nothing; the all-zero matrix on the next line
    // squeezes its box to a point and has no inverse. The centre pixel has to keep the clear
    // colour through both.
    list_.AddShape(static_cast<Shape>(42), Trs({0, 0, 0}), {1, 1, 1, 1});
    list_.AddShape(Shape::Box, glm::mat4(0.0f), {1, 1, 1, 1});
    list_.AddText("", {10, 10}, 30);
    Image image = Draw();
    EXPECT_EQ(image.AtFromBottom(kSize.x / 2, kSize.y / 2), glm::u8vec4(0, 0, 0, 255));
}

}  // namespace
}  // namespace render
