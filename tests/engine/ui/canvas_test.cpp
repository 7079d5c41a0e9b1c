// Canvases on screens of other sizes, anchored elements, canvas groups, and an element placed
// over a world object.
#include <cmath>

#include "engine/ui/camera.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "uitestkit.hpp"

namespace uitest {
namespace {

class CanvasTest : public UiScene {};

// A match of 0 follows the width and 1 the height; values between blend the two scales.
struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

class CanvasScale : public CanvasTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, FollowsTheScreenByWidthHeightOrBlend) {
    const ScaleCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    Canvas& canvas = MakeCanvas();
    canvas.matchWidthOrHeight = c.match;
    // The match was changed after the canvas was made, so a frame runs to apply it before anything
    // is measured.
    engine.Frame();
    EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-4f);
    Vector3 scale = canvas.transform().lossyScale();
    EXPECT_NEAR(scale.x, c.expected, 1e-4f);
    EXPECT_NEAR(scale.y, c.expected, 1e-4f);
    // The canvas sits at the middle of the screen in pixels, so positions of its elements can be
    // read directly as screen positions.
    Vector3 centre = canvas.transform().position();
    EXPECT_NEAR(centre.x, c.width * 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, c.height * 0.5f, 1e-3f);
    // The size is in canvas units. Times the scale it must give the whole screen: at a width of
    // 540 and a scale of 0.5 the canvas is 1080 units wide.
    Vector2 size = canvas.rect()->size;
    EXPECT_NEAR(size.x * c.expected, static_cast<float>(c.width), 1e-2f);
    EXPECT_NEAR(size.y * c.expected, static_cast<float>(c.height), 1e-2f);
}

// The reference layout is 1080 by 1920. For 2160 by 1920 the width asks for 2 and the height for
// 1; halfway between their logarithms, 1 and 0 in base 2, is 0.5, so the scale is the square root
// of 2, about 1.41. A plain average would give 1.5.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1080, 1920, 0, 1},
                                           ScaleCase{540, 960, 0, 0.5f},
                                           ScaleCase{540, 960, 1, 0.5f},
                                           ScaleCase{1080, 2340, 0, 1},
                                           ScaleCase{1080, 2340, 1, 2340.0f / 1920.0f},
                                           // Halfway between the two, in octaves.
                                           ScaleCase{2160, 1920, 0.5f, std::sqrt(2.0f)}));

TEST_F(CanvasTest, CanvasUnderAScaledParentStillHasTheScreenScale) {
    GameObject& holder = scene().Create("Holder");
    // The parent's scale must be cancelled out: to end at 0.5 on screen under a scale of 3, the
    // canvas needs a scale of its own of about 0.167.
    holder.transform().set_localScale({3, 3, 3});
    GameObject& o = scene().Create("Canvas", &holder.transform());
    Canvas& c = o.AddComponent<Canvas>();
    Screen::SetSize(540, 960);
    engine.Frame();
    EXPECT_NEAR(c.transform().lossyScale().x, 0.5f, 1e-5f);
}

TEST_F(CanvasTest, AnchoredElementsKeepTheirDistanceToTheirCorner) {
    Canvas& c = MakeCanvas();
    GameObject& coins = scene().Create("Coins", &c.transform());
    UIRect& r = coins.AddComponent<UIRect>();
    r.anchor = {0, 1};                                    // top-left
    coins.transform().set_localPosition({-440, 860, 0});  // 100 from the left, 100 from the top
    // This one keeps the default anchor, so it is measured from the centre of the canvas and not
    // from a corner.
    GameObject& middle = scene().Create("Middle", &c.transform());
    middle.AddComponent<UIRect>();
    middle.transform().set_localPosition({0, 100, 0});
    engine.Frame();
    EXPECT_TRUE(ApproxEqual(Vector2(coins.transform().position()), Vector2(100, 1820)));

    Screen::SetSize(1080, 2340);  // a taller phone; the canvas matches the width
    engine.Frame();
    // The top edge moves up to 2340, so 100 below it is 2240. The centre moves from 960 to 1170,
    // which puts the middle element at 1270.
    EXPECT_TRUE(ApproxEqual(Vector2(coins.transform().position()), Vector2(100, 2240)));
    EXPECT_TRUE(ApproxEqual(Vector2(middle.transform().position()), Vector2(540, 1270)));
    // Going back restores the first position, so repeated resizes do not add up to a drift.
    Screen::SetSize(1080, 1920);
    engine.Frame();
    EXPECT_TRUE(ApproxEqual(Vector2(coins.transform().position()), Vector2(100, 1820)));
}

TEST_F(CanvasTest, LayoutAuthoredForTheReferenceIsAnchoredOnAnotherScreenFromTheStart) {
    Screen::SetSize(1080, 2340);
    GameObject& root = scene().Create("Canvas");
    root.SetActive(false);  // as a scene file builds it: everything first, then awake
    Canvas& c = root.AddComponent<Canvas>();
    GameObject& coins = scene().Create("Coins", &root.transform());
    coins.AddComponent<UIRect>().anchor = {1, 1};
    // On the reference layout this is 100 from the right and 100 from the top. On the taller
    // screen it should be at 1080 - 100 = 980 and 2340 - 100 = 2240. Taking the offset from the
    // actual screen size when the canvas wakes would lose that distance to the top.
    coins.transform().set_localPosition({440, 860, 0});
    root.SetActive(true);
    engine.Frame();
    EXPECT_TRUE(c.isRootCanvas());
    EXPECT_TRUE(ApproxEqual(Vector2(coins.transform().position()), Vector2(980, 2240)));
}

TEST_F(CanvasTest, ElementsMovedByTheGameAreNotPulledBack) {
    Canvas& c = MakeCanvas();
    Image& tag = MakeImage(c.transform(), "Tag", {100, 100});
    tag.rect()->anchor = {1, 0};
    engine.Frame();
    // Anchoring reacts to a change in the canvas size. On frames where the size stays the same,
    // the position the game has set must stand, even with a corner anchor.
    tag.transform().set_position({700, 300, 0});
    engine.RunFrames(3);
    EXPECT_TRUE(ApproxEqual(Vector2(tag.transform().position()), Vector2(700, 300)));
}

TEST_F(CanvasTest, ButtonPlacedOverAWorldObjectCatchesATapThere) {
    GameObject& eye = scene().Create("Main Camera");
    eye.transform().set_position({0, 10, -10});
    eye.transform().set_eulerAngles({45, 0, 0});
    Camera& cam = eye.AddComponent<Camera>();
    cam.isMain = true;
    GameObject& worker = scene().Create("Worker");
    worker.transform().set_position({3, 1, 2});
    Canvas& c = MakeCanvas();
    int clicks = 0;
    Button& b = MakeButton(c.transform(), "SpeedUp", {0, 0}, {120, 120});
    b.onClick.AddListener([&] { ++clicks; });
    // The screen point is in pixels, which is also how this canvas places its elements, so it can
    // be assigned as it is. Its z holds the distance to the worker and does not get in the way of
    // the tap.
    Vector3 at = Camera::main()->WorldToScreenPoint(worker.transform().position());
    b.transform().set_position(at);
    // The button is 120 wide, so it reaches 60 from its centre: 30 away is inside and 90 away is
    // outside.
    Tap({at.x + 30, at.y - 30});
    EXPECT_EQ(clicks, 1);
    Tap({at.x + 90, at.y});
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasTest, GroupAlphasMultiplyDownTheHierarchy) {
    GameObject& window = scene().Create("Window");
    GameObject& panel = scene().Create("Panel", &window.transform());
    GameObject& icon = scene().Create("Icon", &panel.transform());
    window.AddComponent<CanvasGroup>().alpha = 0.5f;
    CanvasGroup& inner = panel.AddComponent<CanvasGroup>();
    inner.alpha = 0.4f;
    // 0.5 from the window times 0.4 from the panel. Disabling the panel's group drops its factor
    // and leaves 0.5.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(icon), 0.2f);
    inner.set_enabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(icon), 0.5f);
    inner.set_enabled(true);
    // The walk up the parents stops at this group, so the window's 0.5 no longer counts for the
    // icon. The window's own alpha is unchanged.
    inner.ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(icon), 0.4f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(window), 0.5f);
    Image& img = icon.AddComponent<Image>();
    img.color = {1, 1, 1, 0.5f};
    // The group's 0.4 times the image's own 0.5; the panel still ignores the window here.
    EXPECT_FLOAT_EQ(img.drawColor().a, 0.2f);
}

TEST_F(CanvasTest, GroupLocksAreInheritedUntilAGroupIgnoresItsParents) {
    GameObject& window = scene().Create("Window");
    GameObject& row = scene().Create("Row", &window.transform());
    window.AddComponent<CanvasGroup>().interactable = false;
    EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(row));
    // A new group is interactable itself, yet the lock above it still applies: one locked group on
    // the way up is enough.
    CanvasGroup& own = row.AddComponent<CanvasGroup>();
    EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(row));
    own.ignoreParentGroups = true;
    EXPECT_TRUE(CanvasGroup::GroupsAllowInteraction(row));
}

TEST_F(CanvasTest, DrawOrderPutsWorldCanvasesFirstThenBySortingOrder) {
    // The canvases are made out of order, so creation order cannot pass for sorting order.
    Canvas& hud = MakeCanvas("Hud", 2);
    Canvas& popup = MakeCanvas("Popup", 7);
    Canvas& back = MakeCanvas("Back", -1);
    GameObject& bubble = scene().Create("Bubble");
    Canvas& world = bubble.AddComponent<Canvas>();
    world.renderMode = Canvas::RenderMode::WorldSpace;
    // The highest number of all still draws first, because sorting order is compared among
    // canvases of the same kind.
    world.sortingOrder = 50;
    GameObject& inner = scene().Create("Inner", &hud.transform());
    inner.AddComponent<Canvas>();  // part of the hud, not a canvas of its own
    std::vector<Canvas*> order = ui().CanvasesInDrawOrder();
    EXPECT_EQ(order, (std::vector<Canvas*>{&world, &back, &hud, &popup}));
    // Hiding the hud also hides the canvas nested in it, which must not turn up as one of its own:
    // world, back and popup remain.
    hud.gameObject().SetActive(false);
    EXPECT_EQ(ui().CanvasesInDrawOrder().size(), 3u);
}

TEST_F(CanvasTest, GraphicsAreCollectedParentFirstSkippingHiddenOnes) {
    Canvas& c = MakeCanvas();
    Image& a = MakeImage(c.transform(), "A", {0, 0});
    // The child belongs right after its parent, before the parent's next sibling. Drawing in that
    // order puts children over their parents and later siblings over both.
    Image& a1 = MakeImage(a.transform(), "A1", {0, 0});
    Image& b = MakeImage(c.transform(), "B", {0, 0});
    Image& hidden = MakeImage(b.transform(), "Hidden", {0, 0});
    hidden.gameObject().SetActive(false);
    Image& off = MakeImage(c.transform(), "Off", {0, 0});
    off.set_enabled(false);
    // An inactive object and a disabled image are both left out, for separate reasons.
    std::vector<Graphic*> out;
    UISystem::CollectGraphics(c, out);
    EXPECT_EQ(out, (std::vector<Graphic*>{&a, &a1, &b}));
}

}  // namespace
}  // namespace uitest
