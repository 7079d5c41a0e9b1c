// What the camera can show: boxes wholly outside the view are left out of the frame, boxes
// reaching into it are kept.
#include "render/view_volume.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <random>
#include <string>

#include "render/camera_math.hpp"

namespace render {
namespace {

// At the origin looking along +Z; 60 degrees tall, so the view is tan(30) ~ 0.577 of the
// distance wide either way on a square screen.
Camera Ahead() {
    Camera c;
    c.position = {0, 0, 0};
    c.rotation = glm::quat(1, 0, 0, 0);
    c.fieldOfView = 60;
    c.nearClip = 0.5f;
    c.farClip = 100;
    return c;
}

// The cafe's look: high over the hall, tipped 55 degrees down.
Camera Cafe() {
    Camera c;
    c.position = {0, 13, -9.1f};
    c.rotation = glm::angleAxis(glm::radians(55.0f), glm::vec3(1, 0, 0));
    c.fieldOfView = 40;
    c.nearClip = 0.3f;
    c.farClip = 1000;
    return c;
}

ViewVolume VolumeOf(const Camera& c, float aspect) {
    return ViewVolume(ProjectionMatrix(c, aspect) * ViewMatrix(c));
}

Bounds Around(glm::vec3 centre, glm::vec3 half) { return {centre - half, centre + half}; }

TEST(ViewVolume, BoxesAreSeenUnlessWhollyOutsideOnePlane) {
    struct Case {
        std::string name;
        Camera camera;
        float aspect;
        Bounds box;
        bool seen;
    };
    const glm::vec3 unit(0.5f);
    const Case cases[] = {
        {"straight ahead", Ahead(), 1, Around({0, 0, 10}, unit), true},
        {"wholly left", Ahead(), 1, Around({-7, 0, 10}, unit), false},
        {"wholly right", Ahead(), 1, Around({7, 0, 10}, unit), false},
        {"wholly above", Ahead(), 1, Around({0, 7, 10}, unit), false},
        {"wholly below", Ahead(), 1, Around({0, -7, 10}, unit), false},
        {"straddling the left side", Ahead(), 1, Around({-5.9f, 0, 10}, unit), true},
        {"straddling the top", Ahead(), 1, Around({0, 5.9f, 10}, unit), true},
        {"a wide screen sees further to the side", Ahead(), 2, Around({-7, 0, 10}, unit), true},
        {"but no higher", Ahead(), 2, Around({0, 7, 10}, unit), false},
        {"behind the camera", Ahead(), 1, Around({0, 0, -5}, unit), false},
        {"between the camera and the near plane", Ahead(), 1,
         Around({0, 0, 0.25f}, {0.1f, 0.1f, 0.2f}), false},
        {"straddling the near plane", Ahead(), 1, Around({0, 0, 0.5f}, {0.1f, 0.1f, 0.2f}), true},
        {"around the camera", Ahead(), 1, Around({0, 0, 0}, glm::vec3(3)), true},
        {"straddling the far plane", Ahead(), 1, Around({0, 0, 100}, unit), true},
        {"past the far plane", Ahead(), 1, Around({0, 0, 101}, unit), false},
        {"a point in view", Ahead(), 1, Around({1, 1, 20}, glm::vec3(0)), true},
        {"a counter in the hall", Cafe(), 0.5625f, Around({2, 0.5f, 3}, {1, 0.5f, 0.5f}), true},
        {"the floor of the hall", Cafe(), 0.5625f, Around({0, -0.05f, 0}, {20, 0.05f, 20}), true},
        {"a shelf under the camera", Cafe(), 0.5625f, Around({0, 1, -14}, unit), false},
        {"a crate beside the hall", Cafe(), 0.5625f, Around({-12, 0.5f, 0}, unit), false},
        {"a lamp overhead", Cafe(), 0.5625f, Around({0, 14, -9}, unit), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeOf(c.camera, c.aspect).MaySee(c.box), c.seen) << c.name;
}

// Clip-space coordinates of a box's corners.
std::array<glm::vec4, 8> ClipCorners(const glm::mat4& viewProjection, const Bounds& b) {
    std::array<glm::vec4, 8> out;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p(i & 1 ? b.hi.x : b.lo.x, i & 2 ? b.hi.y : b.lo.y,
                          i & 4 ? b.hi.z : b.lo.z);
        out[std::size_t(i)] = viewProjection * glm::vec4(p, 1.0f);
    }
    return out;
}

// The same question asked of the corners the GPU would clip: the box can only be left out
// when all its corners are beyond one of the six bounds of clip space; and then it must be.
TEST(ViewVolume, AgreesWithTheClipSpaceOfTheCornersForBoxesAnywhere) {
    std::mt19937 random(20261223);
    std::uniform_real_distribution<float> spot(-40.0f, 40.0f), half(0.0f, 6.0f);
    for (const Camera& camera : {Ahead(), Cafe()}) {
        const glm::mat4 vp = ProjectionMatrix(camera, 0.5625f) * ViewMatrix(camera);
        const ViewVolume volume(vp);
        int seen = 0, unseen = 0;
        for (int n = 0; n < 4000; ++n) {
            glm::vec3 centre, size;  // drawn one by one: argument order is unspecified
            for (int k = 0; k < 3; ++k) centre[k] = spot(random);
            for (int k = 0; k < 3; ++k) size[k] = half(random);
            centre.y *= 0.5f;
            centre.z += 20.0f;
            const Bounds box = Around(centre, size);
            const std::array<glm::vec4, 8> clip = ClipCorners(vp, box);
            // Each bound of clip space at each corner: w plus or minus x, y or z; negative
            // beyond it.
            bool outside = false, near = false;
            for (int axis = 0; axis < 3; ++axis)
                for (float side : {-1.0f, 1.0f}) {
                    bool all = true;
                    for (const glm::vec4& c : clip) {
                        const float inward = c.w - side * c[axis];
                        all = all && inward < 0.0f;
                        near = near || std::abs(inward) < 2e-3f;
                    }
                    outside = outside || all;
                }
            if (near) continue;  // on the edge of a bound: either answer is fair
            const bool maySee = volume.MaySee(box);
            EXPECT_EQ(maySee, !outside)
                << "box around (" << centre.x << ", " << centre.y << ", " << centre.z << ")";
            (maySee ? seen : unseen)++;
        }
        // Both answers came up often enough for the comparison to mean something.
        EXPECT_GT(seen, 200);
        EXPECT_GT(unseen, 200);
    }
}

}  // namespace
}  // namespace render

namespace render {
namespace {

ShadowBlob BlobAt(glm::vec3 centre, float radius) {
    ShadowBlob b;
    b.centre = centre;
    b.radius = glm::vec2(radius);
    b.opacity = 0.3f;
    return b;
}

TEST(UnseenBlobs, OnlyBlobsWhollyOutsideTheViewAreLeftOut) {
    const ViewVolume sight = VolumeOf(Ahead(), 1.0f);
    // 10 ahead, the view reaches 5.77 to either side.
    std::vector<ShadowBlob> blobs = {
        BlobAt({0, 0, 10}, 0.5f),     // in the middle
        BlobAt({0, 0, -10}, 0.5f),    // behind the camera
        BlobAt({7, 0, 10}, 0.5f),     // off to the side
        BlobAt({6.1f, 0, 10}, 0.5f),  // its centre outside, its rim inside
        BlobAt({0, 0, 200}, 0.5f),    // past the far plane
        BlobAt({0, 6.2f, 10}, 0.5f),  // above the view: a blob is flat
    };
    LeaveOutUnseenBlobs(sight, blobs);
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].centre, glm::vec3(0, 0, 10));
    EXPECT_EQ(blobs[1].centre, glm::vec3(6.1f, 0, 10)) << "kept in their order";
}

}  // namespace
}  // namespace render
