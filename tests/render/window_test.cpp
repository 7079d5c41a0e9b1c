// The window itself: size, resizing, and the input it hands over. Needs a display.
#include "render/window.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace render {
namespace {

// Returns null with the reason in why when no window can be opened, which the tests turn into a
// skip. Vsync is off so that nothing waits for a screen refresh.
std::unique_ptr<Window> OpenHidden(int width, int height, std::string* why) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.visible = false;
    options.vsync = false;
    return Window::Open(options, why);
}

TEST(Window, OpensAtTheAskedSizeAndFollowsAResize) {
    std::string why;
    auto window = OpenHidden(300, 500, &why);
    if (!window) GTEST_SKIP() << why;
    EXPECT_EQ(window->framebufferSize(), glm::ivec2(300, 500));
    EXPECT_EQ(window->PollInput().framebufferSize, glm::ivec2(300, 500));

    window->SetSize(360, 640);
    InputFrame frame;
    bool resized = false;
    // The window system answers a resize some events later; give it up to a few seconds.
    for (int i = 0; i < 3000 && !(resized && frame.framebufferSize == glm::ivec2(360, 640)); ++i) {
        frame = window->PollInput();
        // Each poll replaces frame, so the flag is gathered here; it may come in an earlier frame
        // than the final size.
        resized = frame.resized || resized;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(window->framebufferSize(), glm::ivec2(360, 640));
    EXPECT_TRUE(resized);
    EXPECT_EQ(frame.framebufferSize, glm::ivec2(360, 640));
    EXPECT_EQ(window->ReadPixels().width, 360);
}

TEST(Window, TwoWindowsCanBeOpenAtOnceAndClosedInEitherOrder) {
    std::string why;
    auto first = OpenHidden(64, 64, &why);
    if (!first) GTEST_SKIP() << why;
    auto second = OpenHidden(32, 32, &why);
    // A failure here is no longer a reason to skip, since the first window has shown that a
    // display is there.
    ASSERT_TRUE(second) << why;
    first.reset();
    // Closing the first window must leave the second one's context usable, so it is made current
    // before its pixels are read.
    second->MakeCurrent();
    EXPECT_EQ(second->ReadPixels().width, 32);
    second.reset();
    // Opening again after the last window has closed shows that shared window system state can be
    // set up anew.
    EXPECT_TRUE(OpenHidden(16, 16, &why)) << why;
}

TEST(Window, AskingToCloseIsSeenByTheLoop) {
    std::string why;
    auto window = OpenHidden(64, 64, &why);
    if (!window) GTEST_SKIP() << why;
    EXPECT_FALSE(window->ShouldClose());
    window->RequestClose();
    EXPECT_TRUE(window->ShouldClose());
}

}  // namespace
}  // namespace render
