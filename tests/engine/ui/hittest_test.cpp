// Which element a touch lands on: topmost first, and what lets touches through.
#include <functional>

#include "engine/ui/camera.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/text.hpp"
#include "uitestkit.hpp"

namespace uitest {
namespace {

class HitTest : public UiScene {
  protected:
    // A world-space canvas at the origin, a hundred canvas units to a world unit; made the
    // way a scene file makes it (its fields are set before it wakes).
    Canvas& WorldCanvas(const std::string& name) {
        GameObject& o = scene().Create(name);
        o.SetActive(false);
        Canvas& c = o.AddComponent<Canvas>();
        c.renderMode = Canvas::RenderMode::WorldSpace;
        o.transform().set_localScale({0.01f, 0.01f, 0.01f});
        o.SetActive(true);
        return c;
    }
};

TEST_F(HitTest, LaterSiblingCoversEarlierOne) {
    Canvas& c = MakeCanvas();
    Image& under = MakeImage(c.transform(), "Under", {500, 500});
    Image& over = MakeImage(c.transform(), "Over", {550, 500});
    EXPECT_EQ(ui().Raycast({530, 500}), &over);  // both cover it
    // This point is 80 left of the first image's centre but 130 left of the second's, so it is
    // within reach of the first one alone.
    EXPECT_EQ(ui().Raycast({420, 500}), &under);
    EXPECT_EQ(ui().Raycast({900, 500}), nullptr);
    EXPECT_FALSE(ui().PointerOverUI({900, 500}));
}

TEST_F(HitTest, ChildCoversItsParent) {
    Canvas& c = MakeCanvas();
    Image& panel = MakeImage(c.transform(), "Panel", {540, 960}, {800, 800});
    Image& icon = MakeImage(panel.transform(), "Icon", {540, 960}, {100, 100});
    MakeImage(c.transform(), "Elsewhere", {100, 100});  // drawn last, but not here
    EXPECT_EQ(ui().Raycast({540, 960}), &icon);
    // 240 above the centre is outside the icon, which reaches 50, and inside the panel, which
    // reaches 400.
    EXPECT_EQ(ui().Raycast({540, 1200}), &panel);
}

TEST_F(HitTest, HigherSortingOrderCanvasIsTouchedFirst) {
    Canvas& top = MakeCanvas("Top", 5);
    Canvas& bottom = MakeCanvas("Bottom", 0);  // made later, still below
    Image& a = MakeImage(top.transform(), "A", {540, 960});
    MakeImage(bottom.transform(), "B", {540, 960});
    EXPECT_EQ(ui().Raycast({540, 960}), &a);
    // No frame runs before the next raycast, so the order has to be read at the time of the touch
    // and not from an earlier sort.
    top.sortingOrder = -1;
    EXPECT_NE(ui().Raycast({540, 960}), &a);
}

// Each case changes the element on top; the touch then lands on the one below, or not.
struct PassCase {
    // Also used as the name of the generated test, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Gets the image on top and the object holding its group, and changes one of them before the
    // touch.
    std::function<void(Image& top, GameObject& group)> change;
    bool topStillCatches;
};

// Lets a failed case show its name; the test library would otherwise print the raw bytes of the
// struct.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class TopElement : public HitTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TopElement, CatchesOrLetsThrough) {
    Canvas& c = MakeCanvas();
    Image& below = MakeImage(c.transform(), "Below", {540, 960});
    GameObject& panel = scene().Create("Panel", &c.transform());
    // The group is there in every case, so a change can fetch it without checking. With its
    // default settings it has no effect, as the untouched case shows.
    panel.AddComponent<CanvasGroup>();
    Image& top = MakeImage(panel.transform(), "Top", {540, 960});
    GetParam().change(top, panel);
    // The lower image has the same place, so a touch that passes the top one lands there and not
    // on nothing.
    EXPECT_EQ(ui().Raycast({540, 960}), GetParam().topStillCatches ? &top : &below);
}

// Hiding, disabling, fading a group to 0 or turning off its raycast blocking lets touches through.
// A half-faded or locked group still blocks. The alpha of the image's own colour does not matter,
// so a fully transparent image can serve as a touch area. A disabled canvas nested in the panel
// takes everything inside it out.
INSTANTIATE_TEST_SUITE_P(
    Rules, TopElement,
    ::testing::Values(
        PassCase{"Untouched", [](Image&, GameObject&) {}, true},
        PassCase{"Inactive", [](Image& t, GameObject&) { t.gameObject().SetActive(false); }, false},
        PassCase{"InactiveParent", [](Image&, GameObject& g) { g.SetActive(false); }, false},
        PassCase{"ImageDisabled", [](Image& t, GameObject&) { t.set_enabled(false); }, false},
        PassCase{"NotARaycastTarget", [](Image& t, GameObject&) { t.raycastTarget = false; },
                 false},
        PassCase{"GroupFadedOut",
                 [](Image&, GameObject& g) { g.GetComponent<CanvasGroup>()->alpha = 0; }, false},
        PassCase{"GroupHalfFaded",
                 [](Image&, GameObject& g) { g.GetComponent<CanvasGroup>()->alpha = 0.5f; }, true},
        PassCase{
            "GroupLetsTouchesThrough",
            [](Image&, GameObject& g) { g.GetComponent<CanvasGroup>()->blocksRaycasts = false; },
            false},
        PassCase{"GroupNotInteractableStillBlocks",
                 [](Image&, GameObject& g) { g.GetComponent<CanvasGroup>()->interactable = false; },
                 true},
        PassCase{"FadedGroupSwitchedOff",
                 [](Image&, GameObject& g) {
                     // A disabled group is ignored altogether. Its alpha of 0 no longer hides the
                     // image, so the image catches the touch again.
                     auto* group = g.GetComponent<CanvasGroup>();
                     group->alpha = 0;
                     group->set_enabled(false);
                 },
                 true},
        PassCase{"TransparentColourStillCatches", [](Image& t, GameObject&) { t.color.a = 0; },
                 true},
        PassCase{"SwitchedOffCanvasBelow",
                 [](Image&, GameObject& g) { g.AddComponent<Canvas>().set_enabled(false); },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitTest, CanvasOffOrInactiveCatchesNothing) {
    Canvas& c = MakeCanvas();
    MakeImage(c.transform(), "A", {540, 960});
    c.set_enabled(false);
    EXPECT_EQ(ui().Raycast({540, 960}), nullptr);
    // The canvas is enabled again before its object is deactivated, so the second check rests on
    // the inactive object alone.
    c.set_enabled(true);
    c.gameObject().SetActive(false);
    EXPECT_EQ(ui().Raycast({540, 960}), nullptr);
    c.gameObject().SetActive(true);
    EXPECT_NE(ui().Raycast({540, 960}), nullptr);
}

TEST_F(HitTest, LabelsLetTouchesThroughUnlessAsked) {
    Canvas& c = MakeCanvas();
    Image& back = MakeImage(c.transform(), "Back", {540, 960});
    // The label is the later sibling and would win the touch if it took part, so getting the image
    // shows that text stays out by default.
    GameObject& label = scene().Create("Label", &c.transform());
    Text& text = label.AddComponent<Text>();
    label.transform().set_position({540, 960, 0});
    EXPECT_EQ(ui().Raycast({540, 960}), &back);
    text.raycastTarget = true;
    EXPECT_EQ(ui().Raycast({540, 960}), &text);
}

TEST_F(HitTest, RotatedElementIsTestedAlongItsOwnAxes) {
    Canvas& c = MakeCanvas();
    Image& bar = MakeImage(c.transform(), "Bar", {540, 960}, {400, 40});
    // The bar reaches 200 to each side and 20 up and down. 180 to the right is therefore inside
    // and 180 up is outside; after a quarter turn the two swap.
    EXPECT_NE(ui().Raycast({720, 960}), nullptr);
    EXPECT_EQ(ui().Raycast({540, 1140}), nullptr);
    bar.transform().set_localEulerAngles({0, 0, 90});
    EXPECT_EQ(ui().Raycast({720, 960}), nullptr);
    EXPECT_NE(ui().Raycast({540, 1140}), nullptr);
}

TEST_F(HitTest, PivotPlacesTheRectangleAroundThePosition) {
    Canvas& c = MakeCanvas();
    Image& img = MakeImage(c.transform(), "Corner", {100, 100}, {50, 50});
    // The rectangle now runs from 100 to 150 on both axes. Around a centred pivot it would run
    // from 75 to 125, and both answers below would be the opposite.
    img.rect()->pivot = {0, 0};  // the position is now the bottom-left corner
    EXPECT_NE(ui().Raycast({140, 140}), nullptr);
    EXPECT_EQ(ui().Raycast({90, 90}), nullptr);
}

TEST_F(HitTest, SmallerScreenShrinksTheLayoutWithTheCanvasScale) {
    Screen::SetSize(540, 960);
    Canvas& c = MakeCanvas();
    // The scale of 0.5 has to be in place before the element is added, so a frame runs first.
    engine.Frame();
    // Built by hand because the position is meant in canvas units, which this screen turns into
    // half as many pixels.
    GameObject& o = scene().Create("Button", &c.transform());
    o.AddComponent<Image>();
    o.GetComponent<UIRect>()->size = {100, 100};
    o.transform().set_localPosition({200, 0, 0});  // canvas units from the centre
    // Half scale: centre 270 + 100 pixels, half-width 25 pixels.
    EXPECT_NE(ui().Raycast({370 + 24, 480}), nullptr);
    EXPECT_EQ(ui().Raycast({370 + 26, 480}), nullptr);
}

TEST_F(HitTest, WorldSpaceCanvasIsTouchedThroughItsCamera) {
    GameObject& eye = scene().Create("Camera");
    eye.transform().set_position({0, 0, -10});
    Camera& cam = eye.AddComponent<Camera>();
    Canvas& c = WorldCanvas("Bubble");
    GameObject& icon = scene().Create("Icon", &c.transform());
    Image& img = icon.AddComponent<Image>();
    icon.GetComponent<UIRect>()->size = {100, 100};  // one world unit across
    // No main camera and none authored: nothing to see it with.
    EXPECT_EQ(ui().Raycast({540, 960}), nullptr);
    // Marking the camera as main is enough for the canvas to be touched through it, although the
    // canvas names no camera.
    cam.isMain = true;
    EXPECT_EQ(ui().Raycast({540, 960}), &img);
    // The icon reaches 0.5 world units from its centre, so 0.6 is just past its edge as the camera
    // sees it.
    Vector3 edge = cam.WorldToScreenPoint({0.6f, 0, 0});
    EXPECT_EQ(ui().Raycast({edge.x, edge.y}), nullptr);
    cam.isMain = false;
    // A camera named by the canvas itself works without being the main one.
    c.worldCamera = &cam;
    EXPECT_EQ(ui().Raycast({540, 960}), &img);
}

TEST_F(HitTest, OverlayIsTouchedBeforeWorldSpaceCanvases) {
    GameObject& eye = scene().Create("Camera");
    eye.transform().set_position({0, 0, -10});
    eye.AddComponent<Camera>().isMain = true;
    Canvas& world = WorldCanvas("Panel");
    // The higher number would win among canvases of one kind. An overlay is drawn over the world
    // whatever the numbers say, so it is also touched first.
    world.sortingOrder = 10;
    GameObject& w = scene().Create("W", &world.transform());
    w.AddComponent<Image>();
    Canvas& overlay = MakeCanvas("Overlay", 0);
    Image& o = MakeImage(overlay.transform(), "O", {540, 960});
    EXPECT_EQ(ui().Raycast({540, 960}), &o);
}

}  // namespace
}  // namespace uitest
