// The interface as the window shows it: images and labels of the canvases laid out in
// screen pixels the way the engine's UI places and touches them.
#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/ui/button.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "render/camera_math.hpp"
#include "scene_kit.hpp"

namespace render_test {
namespace {

using render::RectItem;
using render::TextItem;

class CanvasViewTest : public SceneKit {
  protected:
    std::vector<RectItem> Rects() {
        std::vector<RectItem> out;
        for (const auto& item : Draw().screen)
            if (auto* r = std::get_if<RectItem>(&item)) out.push_back(*r);
        return out;
    }
    std::vector<TextItem> Texts() {
        std::vector<TextItem> out;
        for (const auto& item : Draw().screen)
            if (auto* t = std::get_if<TextItem>(&item)) out.push_back(*t);
        return out;
    }
    static glm::vec2 Centre(const RectItem& r) { return r.position + r.size * 0.5f; }
    // A canvas in the world, as content authors it: its mode is set before it wakes.
    GameObject& WorldCanvas(const std::string& name, Vector3 at, Vector3 euler) {
        GameObject& o = scene().Create(name);
        o.SetActive(false);
        o.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
        o.transform().set_position(at);
        o.transform().set_eulerAngles(euler);
        o.transform().set_localScale({0.01f, 0.01f, 0.01f});
        o.SetActive(true);
        return o;
    }
};

TEST_F(CanvasViewTest, ScreenElementsLandWhereTheCanvasScalesThem) {
    // Authored for 1080x1920 and matched on width: half size on a 540-wide screen.
    Canvas& canvas = MakeCanvas();
    Image& coin = MakeElement<Image>(canvas.transform(), "Coin", {-120, 860, 0}, {80, 60});
    coin.sprite = "coin";
    coin.color = {1, 0.7f, 0.1f, 1};
    engine.Frame();
    const std::vector<RectItem> rects = Rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].sprite, "coin");
    EXPECT_EQ(rects[0].color, glm::vec4(1, 0.7f, 0.1f, 1));
    EXPECT_NEAR(Centre(rects[0]).x, 270 - 60, 0.01);
    EXPECT_NEAR(Centre(rects[0]).y, 480 + 430, 0.01);
    EXPECT_NEAR(rects[0].size.x, 40, 0.01);
    EXPECT_NEAR(rects[0].size.y, 30, 0.01);
}

TEST_F(CanvasViewTest, LabelsKeepTheirBoxAlignmentAndScaledFontSize) {
    Canvas& canvas = MakeCanvas();
    Text& count = MakeElement<Text>(canvas.transform(), "Count", {40, 860, 0}, {220, 90});
    count.text = "1.3K";
    count.fontSize = 60;
    count.bold = true;
    count.alignment = Text::Alignment::MiddleLeft;
    engine.Frame();
    const std::vector<TextItem> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1.3K");
    EXPECT_NEAR(texts[0].fontSize, 30, 0.01);
    EXPECT_EQ(texts[0].align, render::HAlign::Left);
    EXPECT_EQ(texts[0].verticalAlign, render::VAlign::Middle);
    EXPECT_TRUE(texts[0].bold);
    EXPECT_NEAR(texts[0].position.x, 270 + 20 - 55, 0.01);
    EXPECT_NEAR(texts[0].size.x, 110, 0.01);
}

TEST_F(CanvasViewTest, GroupAlphaAndButtonTintColourWhatIsDrawn) {
    Canvas& canvas = MakeCanvas();
    GameObject& panel = scene().Create("Panel", &canvas.transform());
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Image& back = MakeElement<Image>(panel.transform(), "Back", {0, 0, 0});
    back.color = {0.2f, 0.4f, 0.8f, 1};
    Button& button = back.gameObject().AddComponent<Button>();
    button.interactable = false;  // tinted with its disabled colour
    engine.Frame();
    ASSERT_EQ(Rects().size(), 1u);
    const Color tint = button.disabledColor;
    EXPECT_NEAR(Rects()[0].color.r, 0.2f * tint.r, 1e-5);
    EXPECT_NEAR(Rects()[0].color.a, tint.a, 1e-5);
    group.alpha = 0.5f;
    EXPECT_NEAR(Rects()[0].color.a, 0.5f * tint.a, 1e-5);
    group.alpha = 0;  // a mini-game hides the main interface this way
    EXPECT_TRUE(Rects().empty());
}

TEST_F(CanvasViewTest, FilledImagesShowTheirShareFromTheirStart) {
    Canvas& canvas = MakeCanvas();
    Image& bar = MakeElement<Image>(canvas.transform(), "Bar", {0, 0, 0});
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillAmount = 1.4f;  // drawn clamped
    Image& timer = MakeElement<Image>(canvas.transform(), "Timer", {0, -300, 0});
    timer.fillMethod = Image::FillMethod::Radial;
    timer.fillAmount = 0.25f;
    timer.fillOrigin = 1;  // from the right
    engine.Frame();
    const std::vector<RectItem> rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].fill, render::Fill::Horizontal);
    EXPECT_EQ(rects[0].fillAmount, 1.0f);
    EXPECT_EQ(rects[1].fill, render::Fill::Radial);
    EXPECT_EQ(rects[1].fillAmount, 0.25f);
    // Drawn fills start at twelve o'clock: a quarter turn clockwise brings it to three.
    EXPECT_NEAR(rects[1].rotation, -90, 1e-4);
}

TEST_F(CanvasViewTest, CanvasesAreDrawnInSortingOrderWithWorldOnesUnderneath) {
    Canvas& top = MakeCanvas("Top", 5);
    MakeElement<Image>(top.transform(), "A", {0, 0, 0}).color = {1, 0, 0, 1};
    Canvas& low = MakeCanvas("Low", 1);
    MakeElement<Image>(low.transform(), "B", {0, 0, 0}).color = {0, 1, 0, 1};
    MakeCamera({0, 10, -10}, {45, 0, 0});
    GameObject& bubble = WorldCanvas("Bubble", {0, 1, 0}, {45, 0, 0});
    MakeElement<Image>(bubble.transform(), "Icon", {0, 0, 0}, {100, 100}).color = {0, 0, 1, 1};
    engine.Frame();
    const std::vector<RectItem> rects = Rects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(rects[1].color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(rects[2].color, glm::vec4(1, 0, 0, 1));
}

TEST_F(CanvasViewTest, WorldPanelsAppearWhereTheCameraSeesThem) {
    Camera& cam = MakeCamera({1, 12, -9}, {55, 0, 0});
    // Turned as the camera is: parallel to the screen.
    GameObject& price = WorldCanvas("Price", {3, 1.5f, 2}, {55, 0, 0});
    Text& label = MakeElement<Text>(price.transform(), "Label", {0, 0, 0}, {160, 80});
    label.text = "100";
    label.fontSize = 60;
    engine.Frame();
    const std::vector<TextItem> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The engine's own camera says where the panel's middle is on screen.
    const Vector3 expected = cam.WorldToScreenPoint({3, 1.5f, 2});
    const glm::vec2 centre = texts[0].position + texts[0].size * 0.5f;
    EXPECT_NEAR(centre.x, expected.x, 0.5);
    EXPECT_NEAR(centre.y, expected.y, 0.5);
    // 0.6 world units of font at that distance, in pixels.
    const float pixelsPerUnit = kScreen.y * 0.5f / std::tan(glm::radians(20.0f)) / expected.z;
    EXPECT_NEAR(texts[0].fontSize, 0.6f * pixelsPerUnit, 0.5f);

    // Behind the camera it is not drawn at all.
    price.transform().set_position({1, 12, -20});
    EXPECT_TRUE(Texts().empty());
}

TEST_F(CanvasViewTest, WorldPanelsCarryTheirDepthAHairNearerThanWhereTheyLie) {
    MakeCamera({1, 12, -9}, {55, 0, 0});
    // Tipped away from the screen, so that its depth changes across it.
    GameObject& price = WorldCanvas("Price", {3, 1.5f, 2}, {20, 10, 0});
    MakeElement<Image>(price.transform(), "Coin", {-70, 0, 0}, {60, 60});
    Text& label = MakeElement<Text>(price.transform(), "Label", {30, 0, 0}, {160, 80});
    label.text = "100";
    label.fontSize = 60;
    Canvas& hud = MakeCanvas();
    MakeElement<Image>(hud.transform(), "Coins", {0, 860, 0});
    engine.Frame();
    const render::DrawList& drawn = Draw();
    ASSERT_EQ(drawn.screen.size(), 3u);
    const render::Camera& cam = drawn.camera;
    const glm::mat4 toClip = render::ProjectionMatrix(cam, float(kScreen.x) / float(kScreen.y)) *
                             render::ViewMatrix(cam);
    auto depthOf = [&](glm::vec3 p) {
        const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
        return clip.z / clip.w;
    };
    // Each corner of the label and a point inside it, as the engine places them.
    const UIRect& rect = *label.gameObject().GetComponent<UIRect>();
    std::vector<glm::vec3> points;
    for (const Vector3& corner : rect.WorldCorners()) points.push_back(corner);
    points.push_back(glm::mix(points[0], points[2], 0.3f));
    const auto* text = std::get_if<TextItem>(&drawn.screen[1]);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->depth.tested);
    for (const glm::vec3& p : points) {
        const glm::vec3 pixel = render::WorldToScreen(cam, kScreen, p);
        const glm::vec3 toCamera = glm::normalize(cam.position - p);
        // In front of the point itself, behind the point a tenth of a unit nearer.
        const float depth = text->depth.At(glm::vec2(pixel));
        EXPECT_LT(depth, depthOf(p));
        EXPECT_GT(depth, depthOf(p + toCamera * 0.1f));
    }
    const auto* coin = std::get_if<RectItem>(&drawn.screen[0]);
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->depth.tested);
    EXPECT_NE(coin->depth.slope, glm::vec2(0.0f));
    // The screen's own interface goes over everything.
    const auto* coins = std::get_if<RectItem>(&drawn.screen[2]);
    ASSERT_NE(coins, nullptr);
    EXPECT_FALSE(coins->depth.tested);
}

// A price tag (a world canvas with a sorting order above 0) is drawn after the order bubbles
// even when it is nearer, with no depth: nothing in the cafe, the player included, hides it.
TEST_F(CanvasViewTest, PriceTagsComeAfterTheBubblesAndOverEveryShape) {
    MakeCamera({1, 12, -9}, {55, 0, 0});
    GameObject& near = WorldCanvas("Price", {0, 1.5f, 0}, {55, 0, 0});
    near.GetComponent<Canvas>()->sortingOrder = 1;
    MakeElement<Image>(near.transform(), "Coin", {0, 0, 0}, {60, 60}).color = {1, 0.7f, 0, 1};
    GameObject& far = WorldCanvas("Bubble", {2, 2.5f, 6}, {55, 0, 0});
    MakeElement<Image>(far.transform(), "Order", {0, 0, 0}, {60, 60}).color = {1, 1, 1, 1};
    engine.Frame();
    const std::vector<RectItem> rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].color, glm::vec4(1, 1, 1, 1));  // the bubble first, hidden by shapes
    EXPECT_TRUE(rects[0].depth.tested);
    EXPECT_EQ(rects[1].color, glm::vec4(1, 0.7f, 0, 1));  // then the tag, over them
    EXPECT_FALSE(rects[1].depth.tested);
}

}  // namespace
}  // namespace render_test
