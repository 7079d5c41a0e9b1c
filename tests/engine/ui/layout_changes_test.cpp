// A canvas laid out over and over while little changes: what it keeps from the last layout
// must never hide a change, each of which shows on the next frame.
#include <functional>

#include "uitestkit.hpp"

namespace uitest {
namespace {

class LayoutChangesTest : public UiScene {
  public:
    // A canvas with a counter anchored to the top-left corner, 100 in from both sides, laid
    // out a few times on the reference screen.
    LayoutChangesTest() : canvas(MakeCanvas()) {
        GameObject& o = scene().Create("Coins", &canvas.transform());
        coins = &o.AddComponent<UIRect>();
        coins->anchor = {0, 1};
        o.transform().set_localPosition({-440, 860, 0});
        engine.RunFrames(3);
    }
    Vector2 CoinsOnScreen() const { return Vector2(coins->transform().position()); }
    Canvas& canvas;
    UIRect* coins = nullptr;
};

struct Change {
    const char* what;
    std::function<void(LayoutChangesTest&)> apply;
    float scale;      // of the canvas afterwards
    Vector2 coinsAt;  // the counter's centre on screen afterwards
};

TEST_F(LayoutChangesTest, EachChangeShowsOnTheNextFrame) {
    const Change changes[] = {
        {"nothing", [](LayoutChangesTest&) {}, 1, {100, 1820}},
        {"a taller screen",
         [](LayoutChangesTest&) { Screen::SetSize(1080, 2340); },
         1,
         {100, 2240}},
        {"a smaller screen",
         [](LayoutChangesTest&) { Screen::SetSize(540, 960); },
         0.5f,
         {50, 910}},
        {"matching the height on a wide screen",
         [](LayoutChangesTest& t) {
             Screen::SetSize(2160, 1920);
             t.canvas.matchWidthOrHeight = 1;
         },
         1,
         {100, 1820}},
        {"another reference resolution",
         [](LayoutChangesTest& t) {
             t.canvas.referenceResolution = {540, 960};
         },
         2,
         {200, 1720}},
        {"the canvas moved and turned by someone",
         [](LayoutChangesTest& t) {
             t.canvas.transform().set_position({5, 5, 0});
             t.canvas.transform().set_eulerAngles({0, 0, 30});
         },
         1,
         {100, 1820}},
        {"the canvas scaled by someone",
         [](LayoutChangesTest& t) {
             t.canvas.transform().set_localScale({3, 3, 3});
         },
         1,
         {100, 1820}},
        {"the canvas's rectangle resized by someone",
         [](LayoutChangesTest& t) {
             t.canvas.rect()->size = {10, 10};
         },
         1,
         {100, 1820}},
        {"the canvas's pivot moved to its corner: the canvas goes to the screen's corner",
         [](LayoutChangesTest& t) {
             t.canvas.rect()->pivot = {0, 0};
         },
         1,
         {-440, 860}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*this);
        engine.Frame();
        EXPECT_NEAR(canvas.transform().lossyScale().x, c.scale, 1e-4f);
        EXPECT_LT(Angle(canvas.transform().rotation(), Identity()), 0.1f);
        Vector2 size = canvas.rect()->size * c.scale;
        EXPECT_NEAR(size.x, static_cast<float>(Screen::width()), 1e-2f);
        EXPECT_NEAR(size.y, static_cast<float>(Screen::height()), 1e-2f);
        EXPECT_TRUE(ApproxEqual(CoinsOnScreen(), c.coinsAt))
            << CoinsOnScreen().x << ", " << CoinsOnScreen().y;
        // Back to the reference, laid out again before the next change.
        Screen::Reset();
        canvas.matchWidthOrHeight = 0;
        canvas.referenceResolution = {1080, 1920};
        canvas.rect()->pivot = {0.5f, 0.5f};
        engine.RunFrames(2);
        ASSERT_TRUE(ApproxEqual(CoinsOnScreen(), Vector2(100, 1820)));
    }
}

TEST_F(LayoutChangesTest, ElementsAddedOrShownLaterFollowTheirParent) {
    Screen::SetSize(1080, 2340);
    GameObject& late = scene().Create("Late", &canvas.transform());
    late.AddComponent<UIRect>().anchor = {1, 1};
    late.transform().set_localPosition({440, 860, 0});  // authored for the reference screen
    GameObject& hidden = scene().Create("Hidden", &canvas.transform());
    hidden.AddComponent<UIRect>().anchor = {0, 0};
    hidden.transform().set_localPosition({-440, -860, 0});
    hidden.SetActive(false);
    engine.Frame();
    EXPECT_TRUE(ApproxEqual(Vector2(late.transform().position()), Vector2(980, 2240)));
    hidden.SetActive(true);
    engine.Frame();
    EXPECT_TRUE(ApproxEqual(Vector2(hidden.transform().position()), Vector2(100, 100)));
    // An element moved under the counter follows the counter's size from then on.
    GameObject& badge = scene().Create("Badge", &coins->transform());
    badge.AddComponent<UIRect>().anchor = {1, 0.5f};
    badge.transform().set_localPosition({60, 0, 0});
    engine.Frame();
    const Vector2 before(badge.transform().position());
    coins->size = {140, 100};  // the counter grows by 40 to the right of its middle
    engine.Frame();
    EXPECT_TRUE(ApproxEqual(Vector2(badge.transform().position()), before + Vector2(20, 0)));
}

TEST_F(LayoutChangesTest, CanvasMovedUnderAnotherOrGivenACanvasAboveIsNoLongerARoot) {
    Canvas& hud = MakeCanvas("Hud", 3);
    engine.Frame();
    ASSERT_EQ(ui().CanvasesInDrawOrder(), (std::vector<Canvas*>{&canvas, &hud}));
    hud.transform().SetParent(&canvas.transform());
    engine.Frame();
    EXPECT_FALSE(hud.isRootCanvas());
    EXPECT_EQ(ui().CanvasesInDrawOrder(), (std::vector<Canvas*>{&canvas}));
    hud.transform().SetParent(nullptr);
    EXPECT_TRUE(hud.isRootCanvas());
    // A canvas put on a plain holder above: the hud becomes part of it; and free again once
    // that canvas is gone.
    GameObject& holder = scene().Create("Holder");
    hud.transform().SetParent(&holder.transform());
    EXPECT_TRUE(hud.isRootCanvas());
    hud.transform().SetParent(&canvas.transform());  // as deep, under a canvas this time
    EXPECT_FALSE(hud.isRootCanvas());
    hud.transform().SetParent(&holder.transform());
    EXPECT_TRUE(hud.isRootCanvas());
    Canvas& above = holder.AddComponent<Canvas>();
    EXPECT_FALSE(hud.isRootCanvas());
    scene().Destroy(above);
    engine.Frame();
    EXPECT_TRUE(hud.isRootCanvas());
    // A new sorting order puts it in its new place at once.
    hud.sortingOrder = -5;
    EXPECT_EQ(ui().CanvasesInDrawOrder(), (std::vector<Canvas*>{&hud, &canvas}));
}

TEST_F(LayoutChangesTest, CanvasGivenANewRectangleLaysItOut) {
    scene().Destroy(*canvas.rect());
    engine.Frame();
    EXPECT_EQ(canvas.rect(), nullptr);
    engine.Frame();  // nothing to lay out, and no harm
    UIRect& fresh = canvas.gameObject().AddComponent<UIRect>();
    Screen::SetSize(540, 960);
    engine.Frame();
    EXPECT_EQ(canvas.rect(), &fresh);
    EXPECT_TRUE(ApproxEqual(fresh.size, Vector2(1080, 1920)));
}

}  // namespace
}  // namespace uitest
