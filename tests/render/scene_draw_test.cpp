// A scene built in code, seen through the scene view and drawn into a hidden window: what
// the player would see of its shapes, its see-through scenery and its interface. Needs a
// display; skipped without one.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/uirect.hpp"
#include "render/renderer.hpp"
#include "render/scene_view.hpp"
#include "tests/render/gl_suite.hpp"

namespace render_draw_test {
namespace {

using namespace engine;
using render::DrawList;
using render::Renderer;
using render::SceneView;
using render::gltest::GlSuite;
using Picture = render::Image;

constexpr glm::ivec2 kSize = render::gltest::kSuiteSize;

class SceneDrawTest : public GlSuite<SceneDrawTest> {
  protected:
    void SetUp() override {
        GlSuite::SetUp();
        if (IsSkipped()) return;
        Log::SetEcho(false);
        Screen::SetSize(kSize.x, kSize.y);
        engine_.SetFixedFrameTime(1.0f / 60.0f);
        GameObject& cam = engine_.scene().Create("Main Camera");
        cam.transform().set_position({0, 10, -10});
        cam.transform().set_eulerAngles({45, 0, 0});
        Camera& c = cam.AddComponent<Camera>();
        c.isMain = true;
        c.backgroundColor = {0, 0, 0, 1};
        camera_ = &c;
    }
    void TearDown() override { Screen::Reset(); }

    MeshRenderer& Box(Vector3 at, Vector3 size, Color color) {
        GameObject& o = engine_.scene().Create("Box");
        o.transform().set_position(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.size = size;
        r.color = color;
        return r;
    }
    Picture Draw() {
        engine_.Frame();
        view_.Fill(engine_.scene(), window_->framebufferSize(), list_);
        renderer_->Draw(list_, window_->framebufferSize());
        Picture image = window_->ReadPixels();
        window_->Present();
        return image;
    }
    // The pixel where the world point shows, counted from the bottom.
    glm::u8vec4 At(const Picture& image, Vector3 world) const {
        const Vector3 s = camera_->WorldToScreenPoint(world);
        return image.AtFromBottom(int(s.x), int(s.y));
    }

    // A red panel one unit across on a canvas in the world, its front turned by `euler`
    // (the content's price tags lean back 45 degrees; 90 lies face up).
    GameObject& Panel(Vector3 at, Vector3 euler, const std::string& label = {}) {
        GameObject& o = engine_.scene().Create("Price");
        o.SetActive(false);
        o.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
        o.transform().set_position(at);
        o.transform().set_eulerAngles(euler);
        o.transform().set_localScale({0.01f, 0.01f, 0.01f});
        o.SetActive(true);
        GameObject& back = engine_.scene().Create("Back", &o.transform());
        back.AddComponent<engine::Image>().color = {1, 0, 0, 1};
        back.GetComponent<UIRect>()->size = {100, 100};
        if (!label.empty()) {
            GameObject& l = engine_.scene().Create("Label", &o.transform());
            Text& text = l.AddComponent<Text>();
            text.text = label;
            text.color = {1, 1, 1, 1};
            text.fontSize = 80;
            l.GetComponent<UIRect>()->size = {100, 100};
        }
        return o;
    }
    static bool Red(glm::u8vec4 p) { return p.r > 180 && p.g < 60 && p.b < 60; }

    Engine engine_;
    Camera* camera_ = nullptr;
    SceneView view_;
    DrawList list_;
};

TEST_F(SceneDrawTest, AShapeShowsInItsColourWhereTheMainCameraSeesIt) {
    Box({2, 0.5f, 1}, {1.5f, 1, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    const Picture image = Draw();
    const glm::u8vec4 top = At(image, {2, 1.0f, 1});
    EXPECT_GT(top.r, 120);
    EXPECT_LT(top.g, 60);
    EXPECT_LT(top.b, 60);
    const glm::u8vec4 beside = At(image, {-3, 0.5f, 1});
    EXPECT_LT(beside.r + beside.g + beside.b, 30);  // the black background
}

TEST_F(SceneDrawTest, FadedSceneryLetsWhatIsBehindItShowThrough) {
    // A blue block behind a green wall, both on the line of sight.
    Box({0, 0.5f, 3}, {2, 1, 1}, {0.1f, 0.1f, 0.9f, 1});
    MeshRenderer& wall = Box({0, 2, 0}, {3, 4, 0.3f}, {0.1f, 0.8f, 0.1f, 1});
    Animator& fade = wall.gameObject().AddComponent<Animator>();
    const Vector3 look{0, 0.5f, 3};
    const glm::u8vec4 hidden = At(Draw(), look);
    EXPECT_GT(hidden.g, hidden.b);
    fade.SetBool("ToTrans", true);
    const glm::u8vec4 seen = At(Draw(), look);
    EXPECT_GT(seen.b, seen.g);
}

TEST_F(SceneDrawTest, TheInterfaceIsDrawnOverTheSceneWithItsLabels) {
    Box({0, 0, 0}, {20, 0.1f, 20}, {0.5f, 0.5f, 0.5f, 1});
    GameObject& hud = engine_.scene().Create("Hud");
    hud.AddComponent<Canvas>();
    GameObject& panel = engine_.scene().Create("Panel", &hud.transform());
    panel.AddComponent<engine::Image>().color = {0, 0, 0, 1};
    panel.GetComponent<UIRect>()->size = {600, 200};
    panel.transform().set_localPosition({0, 700, 0});
    GameObject& label = engine_.scene().Create("Label", &hud.transform());
    Text& text = label.AddComponent<Text>();
    text.text = "888";
    text.color = {1, 1, 1, 1};
    text.fontSize = 150;
    label.GetComponent<UIRect>()->size = {600, 200};
    label.transform().set_localPosition({0, 700, 0});
    const Picture image = Draw();
    // The panel spans 300 x 100 pixels around (270, 830) from the bottom.
    int white = 0, dark = 0;
    for (int y = 785; y < 875; y += 2)
        for (int x = 130; x < 410; x += 2) {
            const glm::u8vec4 p = image.AtFromBottom(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            if (p.r < 40 && p.g < 40 && p.b < 40) ++dark;
        }
    EXPECT_GT(white, 200);  // the digits
    EXPECT_GT(dark, 2000);  // the panel around them
    const glm::u8vec4 floor = image.AtFromBottom(270, 300);
    EXPECT_GT(floor.r, 60);  // the lit floor, not the panel
}

TEST_F(SceneDrawTest, PanelsInTheWorldHideBehindWhatStandsInFrontOfThem) {
    Box({0, -0.05f, 0}, {20, 0.1f, 20}, {0.5f, 0.5f, 0.5f, 1});
    Box({0, 2, 1}, {4, 4, 0.3f}, {0.1f, 0.8f, 0.1f, 1});  // a wall across the view
    Panel({0, 1, 4}, {45, 0, 0}, "88");                   // behind it
    Panel({3.5f, 1, 4}, {45, 0, 0});                      // beside it, in the open
    Panel({0, 1, -2}, {45, 0, 0});                        // in front of it
    const Picture image = Draw();
    const glm::u8vec4 behind = At(image, {0, 1, 4});
    EXPECT_GT(behind.g, 100);  // the wall, neither the panel nor its label
    EXPECT_LT(behind.r, 60);
    EXPECT_TRUE(Red(At(image, {3.5f, 1, 4})));
    EXPECT_TRUE(Red(At(image, {0, 1, -2})));
}

TEST_F(SceneDrawTest, PanelsLyingOnAFloorOrACounterShowOverIt) {
    struct Case {
        const char* name;
        Vector3 floorCentre, floorSize;
    };
    // A thin slab is painted first as the floor; a thick block is drawn like any shape.
    const Case cases[] = {{"slab floor", {0, -0.05f, 0}, {20, 0.1f, 20}},
                          {"block floor", {0, -1, 0}, {20, 2, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GameObject* root : engine_.scene().roots())
            if (root != &camera_->gameObject()) engine_.scene().Destroy(*root);
        Box(c.floorCentre, c.floorSize, {0.5f, 0.5f, 0.5f, 1});
        Box({-3, 0.5f, 0}, {2, 1, 2}, {0.6f, 0.4f, 0.2f, 1});  // a counter
        Panel({2, 0, 2}, {90, 0, 0});                          // face up on the floor
        Panel({-3, 1, 0}, {90, 0, 0});                         // on the counter's top
        const Picture image = Draw();
        // Over the whole of them, edges aside: no pixel of the surface shows through.
        for (float x : {-0.4f, 0.0f, 0.4f})
            for (float z : {-0.4f, 0.0f, 0.4f}) {
                EXPECT_TRUE(Red(At(image, {2 + x, 0, 2 + z}))) << x << ", " << z;
                EXPECT_TRUE(Red(At(image, {-3 + x, 1, z}))) << x << ", " << z;
            }
    }
}

}  // namespace
}  // namespace render_draw_test
