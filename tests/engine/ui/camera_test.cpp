// The camera: where world points appear on screen and back, and which camera is the main one.
#include "engine/ui/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/screen.hpp"

using namespace engine;

namespace {

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance) {
    // Compares the distance between the points, not each axis, and a distance equal to the
    // tolerance passes. On failure both points are printed, since a bare false would not show how
    // far off they are.
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

class CameraTest : public ::testing::Test {
  protected:
    // The screen size is shared by the whole process. Resetting it before and after each test
    // keeps a size set in one test from changing the pixel positions expected in another.
    CameraTest() { Screen::Reset(); }
    ~CameraTest() override { Screen::Reset(); }
    // Cameras count as main unless a test says otherwise. Rotation is in degrees, around x, y and
    // z.
    Camera& MakeCamera(Vector3 position, Vector3 euler, bool isMain = true) {
        GameObject& o = engine.scene().Create("Camera");
        o.transform().set_position(position);
        o.transform().set_eulerAngles(euler);
        Camera& c = o.AddComponent<Camera>();
        c.isMain = isMain;
        return c;
    }
    Engine engine;
};

TEST_F(CameraTest, PointStraightAheadIsAtTheScreenCentreAtItsDistance) {
    Camera& cam = MakeCamera({1, 2, 3}, {0, 0, 0});
    // The camera looks along +Z by default. The point shares its x and y and lies 13 - 3 = 10
    // ahead, so it lands on the centre of the 1080 by 1920 screen with z, the distance in front of
    // the camera, at 10.
    EXPECT_TRUE(Near(cam.WorldToScreenPoint({1, 2, 13}), {540, 960, 10}, 1e-3f));
}

TEST_F(CameraTest, RightIsRightAndUpIsUp) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    Vector3 right = cam.WorldToScreenPoint({1, 0, 10});
    Vector3 up = cam.WorldToScreenPoint({0, 1, 10});
    EXPECT_GT(right.x, 540);
    EXPECT_FLOAT_EQ(right.y, 960);
    EXPECT_GT(up.y, 960);
    EXPECT_FLOAT_EQ(up.x, 540);
}

TEST_F(CameraTest, VerticalFieldOfViewReachesTheScreenEdges) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.fieldOfView = 60;
    const float d = 10;
    // The field of view is the full vertical angle, so half of it, 30 degrees, reaches the top
    // edge: 10 * tan(30) is about 5.77. The width follows from the screen's shape: 5.77 * 1080 /
    // 1920 is about 3.25.
    const float top = d * std::tan(glm::radians(30.0f));
    const float side = top * 1080.0f / 1920.0f;
    EXPECT_TRUE(Near(cam.WorldToScreenPoint({0, top, d}), {540, 1920, d}, 1e-2f));
    // Screen coordinates start at the bottom left, so the lower left corner of the view maps to 0,
    // 0.
    EXPECT_TRUE(Near(cam.WorldToScreenPoint({-side, -top, d}), {0, 0, d}, 1e-2f));
}

TEST_F(CameraTest, TurnedCameraLooksAlongItsForward) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 90, 0});  // yaw 90: forward is +X
    EXPECT_TRUE(Near(cam.WorldToScreenPoint({5, 0, 0}), {540, 960, 5}, 1e-3f));
    // A negative z is how a caller can tell that a point is behind the camera; x and y alone would
    // not show it.
    EXPECT_LT(cam.WorldToScreenPoint({-5, 0, 0}).z, 0);    // behind it
    EXPECT_GT(cam.WorldToScreenPoint({5, 0, -1}).x, 540);  // -Z is now to its right
}

struct Pose {
    Vector3 position;
    Vector3 euler;
    float fov;
    int width, height;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<Pose> {};

TEST_P(CameraRoundTrip, ScreenPointLeadsBackToTheWorldPoint) {
    const Pose& p = GetParam();
    Screen::SetSize(p.width, p.height);
    Camera& cam = MakeCamera(p.position, p.euler);
    cam.fieldOfView = p.fov;
    const Vector3 world[] = {{0, 0, 0}, {3, 1, -2}, {-4, 0.5f, 6}, {10, -2, 10}};
    for (Vector3 w : world) {
        Vector3 s = cam.WorldToScreenPoint(w);
        // Points between the camera and its near plane are skipped too, since the ray below starts
        // on that plane, beyond them.
        if (s.z <= cam.nearClipPlane) continue;  // behind this camera
        // The allowed error grows with distance, because the same rounding error in pixels covers
        // more world space farther away. At a depth of 20 it is 0.021.
        EXPECT_TRUE(Near(cam.ScreenToWorldPoint(s), w, 1e-3f * (1 + s.z)));
        // The ray is built from the pixel alone, without the depth, so it must pass through the
        // world point wherever that lies along it.
        Ray ray = cam.ScreenPointToRay({s.x, s.y});
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The ray starts on the near plane and passes through the point.
        Vector3 local =
            glm::inverse(cam.transform().rotation()) * (ray.origin - cam.transform().position());
        EXPECT_NEAR(local.z, cam.nearClipPlane, 1e-4f);
        // The direction has length 1, so this dot product is the distance along the ray to the
        // spot nearest the point. If the ray is right, that spot is the point itself.
        float along = glm::dot(w - ray.origin, ray.direction);
        EXPECT_TRUE(Near(ray.GetPoint(along), w, 1e-3f * (1 + s.z)));
    }
}

// The poses mix pitch, yaw and roll with portrait, landscape and square screens, so a mistake in
// the aspect ratio or the order of rotations does not cancel out.
INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
                         ::testing::Values(Pose{{0, 12, -9}, {50, 0, 0}, 60, 1080, 1920},
                                           Pose{{2, 5, -15}, {20, 30, 0}, 40, 540, 960},
                                           Pose{{-3, 8, 4}, {35, 200, 10}, 75, 1920, 1080},
                                           Pose{{0, 0, -20}, {0, 0, 0}, 90, 1000, 1000}));

TEST_F(CameraTest, ScreenSizeIsAtLeastOnePixel) {
    // Zero and negative sizes both become 1. The projection divides by the screen's size, so a
    // zero would give infinite or undefined positions.
    Screen::SetSize(0, -5);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    Vector3 s = cam.WorldToScreenPoint({0, 0, 5});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledCameraMarkedMain) {
    // A camera that is not marked main is never picked as a fallback, even when it is the sole
    // camera in the scene.
    Camera& side = MakeCamera({0, 0, 0}, {0, 0, 0}, false);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& a = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera& b = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), &a);
    // Switching off the first main camera hands the role to the next one in creation order, with
    // no frame in between.
    a.set_enabled(false);
    EXPECT_EQ(Camera::main(), &b);
    b.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    side.isMain = true;
    EXPECT_EQ(Camera::main(), &side);
    engine.scene().Destroy(side.gameObject());
    engine.Frame();
    EXPECT_EQ(Camera::main(), nullptr);
    // The first camera keeps its mark while disabled, so enabling it is enough to make it main
    // again.
    a.set_enabled(true);
    EXPECT_EQ(Camera::main(), &a);
}

TEST_F(CameraTest, MatricesAgreeWithTheScreenMapping) {
    Camera& cam = MakeCamera({2, 6, -8}, {30, 15, 0});
    Vector3 w{1, 0, 3};
    glm::vec4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * glm::vec4(w, 1);
    Vector3 s = cam.WorldToScreenPoint(w);
    // After division by w, clip x and y run from -1 to 1. Halving and adding 0.5 brings them to 0
    // to 1, and the screen size turns that into pixels; 0 becomes 540 across.
    EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 1080, s.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 1920, s.y, 1e-2f);
    // The w of a perspective projection is the distance in front of the camera, the same value the
    // screen point carries in z.
    EXPECT_NEAR(clip.w, s.z, 1e-4f);
}

}  // namespace
