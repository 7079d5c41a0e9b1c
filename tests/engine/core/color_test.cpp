// 8-bit colours: each channel clamped to 0..1, times 255, rounded to nearest with ties to even.
#include <gtest/gtest.h>

#include "engine/core/math.hpp"

using namespace engine;

namespace {

struct ChannelCase {
    const char* name;
    float value;
    int expected;
};

TEST(Color32, ChannelsAreClampedScaledAndRoundedToNearestWithTiesToEven) {
    const ChannelCase cases[] = {
        {"hiring panel blue-grey", 0.6117647f, 156},
        {"hiring panel orange", 0.14509805f, 37},
        {"half", 0.5f, 128},
        // 0.00980392192 x 255 is exactly 2.5 in float: ties go to the even 2, not 3.
        {"a tie rounds to even", 0x1.414142p-7f, 2},
        {"a tie rounds to even, upward", 0x1.818182p-8f, 2},
        {"below zero", -0.2f, 0},
        {"above one", 1.7f, 255},
        {"one", 1.0f, 255},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Color32 got = ToColor32({c.value, c.value, c.value, c.value});
        EXPECT_EQ(got.r, c.expected);
        EXPECT_EQ(got.a, c.expected);
    }
}

TEST(Color32, BackToAColourEachChannelIsDividedBy255) {
    const Color c = ToColor(Color32{255, 177, 37, 0});
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 177 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 37 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 0);
}

}  // namespace
