// The camera convention: +X right, +Y up, looking along the camera's own +Z.
#include "render/camera_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace render {
namespace {

constexpr glm::ivec2 kScreen{540, 960};

TEST(CameraMath, WorldPointsLandOnTheSideOfTheScreenTheyLieOn) {
    Camera camera;
    camera.position = {0, 0, 0};
    struct Case {
        glm::vec3 world;
        int side;  // -1 left or below the centre, 0 on it, 1 right or above
        bool vertical;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0, false},   {{0, 0, 10}, 0, true}, {{2, 0, 10}, 1, false},
        {{-2, 0, 10}, -1, false}, {{0, 2, 10}, 1, true}, {{0, -2, 10}, -1, true},
    };
    for (const Case& c : cases) {
        glm::vec3 s = WorldToScreen(camera, kScreen, c.world);
        float offset = c.vertical ? s.y - kScreen.y / 2.0f : s.x - kScreen.x / 2.0f;
        if (c.side == 0) {
            EXPECT_NEAR(offset, 0.0f, 1e-3f);
        } else {
            EXPECT_GT(offset * float(c.side), 10.0f) << c.world.x << "," << c.world.y;
        }
        EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    }
}

TEST(CameraMath, CameraTurnedRightLooksAlongPlusX) {
    Camera camera;
    camera.position = {0, 0, 0};
    camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    glm::vec3 ahead = WorldToScreen(camera, kScreen, {10, 0, 0});
    EXPECT_NEAR(ahead.x, kScreen.x / 2.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // Turned right, the old forward (+Z) is now to the left.
    EXPECT_LT(WorldToScreen(camera, kScreen, {5, 0, 5}).x, kScreen.x / 2.0f);
}

TEST(CameraMath, PointBehindTheCameraHasNoPositiveDepth) {
    Camera camera;
    camera.position = {0, 0, 0};
    EXPECT_LT(WorldToScreen(camera, kScreen, {0, 0, -3}).z, 0.0f);
}

TEST(CameraMath, EdgeOfTheFieldOfViewIsTheEdgeOfTheScreen) {
    Camera camera;
    camera.position = {0, 0, 0};
    camera.fieldOfView = 90.0f;
    // At 90 degrees vertically the top edge is one unit up per unit ahead.
    EXPECT_NEAR(WorldToScreen(camera, kScreen, {0, 10, 10}).y, float(kScreen.y), 0.05f);
}

TEST(CameraMath, NonsenseCameraValuesStillGiveFiniteMatrices) {
    Camera camera;
    camera.fieldOfView = 0.0f;
    camera.nearClip = -1.0f;
    camera.farClip = -5.0f;
    glm::mat4 p = ProjectionMatrix(camera, 0.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
}

}  // namespace
}  // namespace render
