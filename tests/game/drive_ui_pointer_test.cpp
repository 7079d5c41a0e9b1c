// The screen-edge pointer: a drive-thru window off the central part of the screen gets an arrow
// near the edge, placed from the screen's centre toward the window's side as the camera shows
// it, turned to point at it and kept within the margins (an eighth of the screen, and three
// eighths from the top); a window well on screen hides its arrow two physics steps later, and
// a removed window loses its arrow at the next check.
#include "game/customers/drive_ui_pointer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/uirect.hpp"

using namespace engine;
using namespace cafe;

namespace {

// ---- where the arrow goes -----------------------------------------------------------------

TEST(ArrowPlacement, MarginsClampsAndAngleOnAPhoneScreen) {
    struct Case {
        const char* what;
        Vector3 window;    // the window's screen point
        Vector2 toWindow;  // from the player to the window, in screen axes
        int width, height;
        bool outside;
        float x, y, angle;
    };
    const Vector3 centre{540, 960, 0};
    const Case cases[] = {
        {"well on screen", {540, 960, 10}, {1, 0}, 1080, 1920, false, 945, 960, 0},
        {"on the left margin itself", {135, 960, 10}, {-1, 0}, 1080, 1920, false, 135, 960, 180},
        {"past the left margin", {134, 960, 10}, {-1, 0}, 1080, 1920, true, 135, 960, 180},
        {"past the right margin", {946, 960, 10}, {1, 0}, 1080, 1920, true, 945, 960, 0},
        {"below the bottom margin", {540, 239, 10}, {0, -1}, 1080, 1920, true, 540, 240, -90},
        {"above the top margin", {540, 1681, 10}, {0, 1}, 1080, 1920, true, 540, 1200, 90},
        {"a long way off keeps its direction",
         {-5000, 960, 10},
         {-30, 40},
         1080,
         1920,
         true,
         135,
         1200,
         126.869898f},
        {"a short way off",
         {-5, 960, 10},
         {-0.6f, 0.08f},
         1080,
         1920,
         true,
         135,
         1086.877f,
         172.405357f},
        {"the player at the window points nowhere",
         {-5, 960, 10},
         {0, 0},
         1080,
         1920,
         true,
         540,
         960,
         0},
        {"margins in whole pixels", {949.5f, 960, 10}, {0, 1}, 1085, 1925, false, 540, 1205, 90},
        {"another screen", {10, 300, 10}, {0, 1}, 800, 600, true, 540, 375, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p =
            DriveUiPointer::ArrowPlacement(c.window, c.toWindow, centre, c.width, c.height);
        EXPECT_EQ(p.outside, c.outside);
        EXPECT_NEAR(p.position.x, c.x, 0.05f);
        EXPECT_NEAR(p.position.y, c.y, 0.05f);
        EXPECT_EQ(p.position.z, centre.z);
        EXPECT_NEAR(p.angle, c.angle, 0.001f);
    }
}

// ---- the arrows on a screen ---------------------------------------------------------------

class EdgePointer : public ::testing::Test {
  protected:
    EdgePointer() {
        Screen::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Scene& scene = engine.scene();
        camera = &scene.Create("MainCamera");
        camera->transform().set_position({0, 0, -10});
        camera->AddComponent<Camera>().isMain = true;
        player = &scene.Create("Player");
        player->transform().set_position({0, 0, -5});
        window = &scene.Create("Window");
        window->transform().set_position({100, 0, 0});

        GameObject& canvas = scene.Create("Canvas");
        canvas.AddComponent<UIRect>();
        canvas.AddComponent<Canvas>();
        indicator = &scene.Create("Indicator", &canvas.transform());
        indicator->AddComponent<UIRect>();
        indicator->transform().set_position({540, 960, 0});
        GameObject& arrow = scene.Create("Arrow", &indicator->transform());
        scene.Create("Tip", &arrow.transform());
        scene.Create("Icon", &arrow.transform());
        indicator->SetActive(false);

        pointer = &scene.Create("DriveUi").AddComponent<DriveUiPointer>();
        pointer->maxIndicator = indicator;
        pointer->playerPos = &player->transform();
        engine.Frame();
    }

    // The arrow copies now under the canvas (the template is the first child).
    std::vector<GameObject*> Arrows() const {
        std::vector<GameObject*> out;
        for (Transform* t : indicator->transform().parent()->children())
            if (&t->gameObject() != indicator && !t->gameObject().isTemplate())
                out.push_back(&t->gameObject());
        return out;
    }
    void Steps(int physicsSteps) {
        const auto end = engine.clock().fixedStepCount + static_cast<std::uint64_t>(physicsSteps);
        while (engine.clock().fixedStepCount < end) engine.Frame();
    }

    Engine engine;
    GameObject* camera = nullptr;
    GameObject* player = nullptr;
    GameObject* window = nullptr;
    GameObject* indicator = nullptr;
    DriveUiPointer* pointer = nullptr;
};

TEST_F(EdgePointer, AWindowOffScreenGetsOneArrowAtTheEdgeOnTheWindowsSide) {
    EXPECT_EQ(DriveUiPointer::driveUi, pointer);
    pointer->IndicateCar(&window->transform());
    pointer->IndicateCar(&window->transform());
    Steps(3);
    ASSERT_EQ(Arrows().size(), 1u) << "a window indicated twice has one arrow";
    GameObject& arrow = *Arrows()[0];
    EXPECT_TRUE(arrow.activeSelf());
    EXPECT_FALSE(indicator->activeSelf()) << "the template stays hidden";
    // The window lies 100 to the right of the player and 5 beyond: the arrow sits on the right
    // margin, a little high, pointing right and a little up.
    const Vector3 at = arrow.transform().position();
    EXPECT_NEAR(at.x, 945, 0.01f);
    EXPECT_NEAR(at.y, 960 + 960 * 5 / std::sqrt(100.0f * 100 + 25), 0.05f);
    const float angle = arrow.transform().localEulerAngles().z;
    EXPECT_NEAR(angle, 2.8624f, 0.01f);
    EXPECT_EQ(arrow.transform().child(0)->child(1)->rotation(), Identity());
}

// Seen through the cafe's camera (tilted 59.5 degrees down, looking north from behind the
// player), a window off to one side gets its arrow on that side, pointing at it.
TEST_F(EdgePointer, WithTheCafesCameraTheArrowStandsOnTheWindowsSideAndPointsAtIt) {
    struct Case {
        const char* what;
        Vector3 window;  // the player stands at the origin
        float x, y;      // where the arrow stands
        Vector2 points;  // which way it points on screen
    };
    const Case cases[] = {
        {"left of the screen", {-40, 0, 0}, 135, 960, {-1, 0}},
        {"right of the screen", {40, 0, 0}, 945, 960, {1, 0}},
        {"above the screen", {0, 0, 60}, 540, 1200, {0, 1}},
        {"below the screen", {0, 0, -40}, 540, 240, {0, -1}},
    };
    player->transform().set_position({0, 0, 0});
    camera->transform().set_position({0, 21, -15.9f});
    camera->transform().set_rotation(FromEuler({59.5f, 0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->transform().set_position(c.window);
        pointer->IndicateCar(&window->transform());
        Steps(3);
        ASSERT_EQ(Arrows().size(), 1u);
        GameObject& arrow = *Arrows()[0];
        ASSERT_TRUE(arrow.activeSelf()) << "the window is off screen";
        EXPECT_NEAR(arrow.transform().position().x, c.x, 0.5f);
        EXPECT_NEAR(arrow.transform().position().y, c.y, 0.5f);
        const float angle = arrow.transform().localEulerAngles().z * 3.14159265f / 180;
        EXPECT_NEAR(std::cos(angle), c.points.x, 1e-3f);
        EXPECT_NEAR(std::sin(angle), c.points.y, 1e-3f);
        pointer->UnIndicate(&window->transform());
        Steps(2);
        ASSERT_TRUE(Arrows().empty());
    }
}

TEST_F(EdgePointer, AWindowComingOnScreenHidesItsArrowTwoPhysicsStepsLater) {
    pointer->IndicateCar(&window->transform());
    Steps(3);
    ASSERT_EQ(Arrows().size(), 1u);
    GameObject& arrow = *Arrows()[0];
    ASSERT_TRUE(arrow.activeSelf());
    camera->transform().set_position({100, 0, -10});  // the window is now mid-screen
    int steps = 0;
    while (arrow.activeSelf() && steps < 10) {
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(arrow.activeSelf());
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 3);
    EXPECT_EQ(Arrows().size(), 1u) << "hidden, not gone";
    // Off screen again, the same arrow comes back.
    camera->transform().set_position({0, 0, -10});
    Steps(4);
    EXPECT_TRUE(arrow.activeSelf());
}

TEST_F(EdgePointer, RemovingOrDestroyingAWindowTakesItsArrowAway) {
    GameObject& other = engine.scene().Create("Window2");
    other.transform().set_position({-100, 0, 0});
    pointer->IndicateCar(&window->transform());
    pointer->IndicateCar(&other.transform());
    Steps(3);
    ASSERT_EQ(Arrows().size(), 2u);
    pointer->UnIndicate(&window->transform());
    EXPECT_FALSE(pointer->IsIndicated(&window->transform()));
    Steps(2);
    EXPECT_EQ(Arrows().size(), 1u);
    Destroy(other);
    Steps(3);
    EXPECT_TRUE(Arrows().empty());
    EXPECT_EQ(pointer->runningRoutines(), 0);
}

}  // namespace
