// The translation of raw window events into one InputFrame per frame.
#include "render/input_translator.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace render {
namespace {

// Given for both of the translator's sizes, so one window unit is one pixel and only the vertical
// flip is left: a cursor y of 200 becomes 960 - 200 = 760.
constexpr glm::ivec2 kWindow{540, 960};

TEST(InputTranslator, SimulatedClickIsDownInOneFrameAndUpInTheNext) {
    InputTranslator input(kWindow, kWindow);
    input.CursorMoved(100, 200);
    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    InputFrame down = input.NextFrame();
    EXPECT_TRUE(down.pointerDown);
    EXPECT_TRUE(down.pointerHeld);
    EXPECT_FALSE(down.pointerUp);
    // Window coordinates count from the top; the frame's pixels count from the bottom.
    EXPECT_EQ(down.pointerPosition, glm::vec2(100, 760));
    ASSERT_EQ(down.touches.size(), 1u);
    EXPECT_EQ(down.touches[0].fingerId, 0);
    EXPECT_EQ(down.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(down.touches[0].position, glm::vec2(100, 760));

    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    InputFrame up = input.NextFrame();
    EXPECT_FALSE(up.pointerDown);
    EXPECT_FALSE(up.pointerHeld);
    EXPECT_TRUE(up.pointerUp);
    ASSERT_EQ(up.touches.size(), 1u);
    EXPECT_EQ(up.touches[0].phase, TouchPhase::Ended);

    // No event arrives before this call, so it shows that pointerUp and the ended touch last a
    // single frame and then clear themselves.
    InputFrame after = input.NextFrame();
    EXPECT_FALSE(after.pointerUp);
    EXPECT_TRUE(after.touches.empty());
}

// The release, and whatever was queued behind it, waits for the next NextFrame. A reader that
// looks once per frame would miss a quick tap if both edges landed in one frame, and the later
// move to x 30 must not shift where the press is seen.
TEST(InputTranslator, PressAndReleaseWithinOneFrameAreSpreadOverTwoFrames) {
    InputTranslator input(kWindow, kWindow);
    input.CursorMoved(10, 10);
    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    input.CursorMoved(30, 10);  // after the release: belongs to the second frame
    InputFrame first = input.NextFrame();
    EXPECT_TRUE(first.pointerDown);
    EXPECT_FALSE(first.pointerUp);
    EXPECT_EQ(first.pointerPosition.x, 10);
    InputFrame second = input.NextFrame();
    EXPECT_TRUE(second.pointerUp);
    EXPECT_FALSE(second.pointerDown);
    EXPECT_EQ(second.pointerPosition.x, 30);
}

TEST(InputTranslator, DragMovesTouchZeroAndReportsItsMovementUpThePositiveY) {
    InputTranslator input(kWindow, kWindow);
    input.CursorMoved(200, 500);
    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    // Uses up the press frame, so the touch below is past Began and can report Moved.
    input.NextFrame();
    // Window y falls from 500 to 480, which is 460 to 480 counted from the bottom, hence a delta
    // of (10, 20).
    input.CursorMoved(210, 480);  // right and up the screen
    InputFrame moved = input.NextFrame();
    ASSERT_EQ(moved.touches.size(), 1u);
    EXPECT_EQ(moved.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(moved.touches[0].deltaPosition, glm::vec2(10, 20));
    EXPECT_EQ(moved.pointerDelta, glm::vec2(10, 20));
    // With no new event the held touch must stay listed, and the delta must fall back to zero
    // instead of repeating the last movement.
    InputFrame still = input.NextFrame();
    ASSERT_EQ(still.touches.size(), 1u);
    EXPECT_EQ(still.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(still.pointerDelta, glm::vec2(0, 0));
}

// There is no earlier position to measure from, so the first cursor event sets the starting point;
// otherwise it would read as a jump to (300, 300).
TEST(InputTranslator, FirstFrameReportsNoMovement) {
    InputTranslator input(kWindow, kWindow);
    input.CursorMoved(300, 300);
    EXPECT_EQ(input.NextFrame().pointerDelta, glm::vec2(0, 0));
}

TEST(InputTranslator, LosingFocusCancelsTheTouchAndLetsGoOfKeys) {
    InputTranslator input(kWindow, kWindow);
    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    input.Key(GLFW_KEY_W, GLFW_PRESS);
    input.NextFrame();
    input.Focus(false);
    // The button and W were never released by an event, so the focus loss itself must end both.
    // The phase is Canceled, not Ended, which lets a reader tell an interrupted touch from a
    // finished one.
    InputFrame lost = input.NextFrame();
    EXPECT_FALSE(lost.focused);
    EXPECT_TRUE(lost.pointerUp);
    EXPECT_FALSE(lost.pointerHeld);
    ASSERT_EQ(lost.touches.size(), 1u);
    EXPECT_EQ(lost.touches[0].phase, TouchPhase::Canceled);
    EXPECT_FALSE(lost.KeyHeld(Key::W));
}

// Losing focus ends the press, so it is held back just as a release is: the first frame still says
// focused, and the second carries both the pointer's end and the lost focus.
TEST(InputTranslator, FocusLostInThePressFrameStillShowsThePress) {
    InputTranslator input(kWindow, kWindow);
    input.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    input.Focus(false);
    InputFrame first = input.NextFrame();
    EXPECT_TRUE(first.pointerDown);
    EXPECT_TRUE(first.focused);
    InputFrame second = input.NextFrame();
    EXPECT_TRUE(second.pointerUp);
    EXPECT_FALSE(second.focused);
}

TEST(InputTranslator, OnlyTheLeftButtonIsThePointer) {
    InputTranslator input(kWindow, kWindow);
    input.MouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS);
    input.MouseButton(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS);
    InputFrame frame = input.NextFrame();
    EXPECT_FALSE(frame.pointerDown);
    EXPECT_TRUE(frame.touches.empty());
}

TEST(InputTranslator, MovementKeysCombineIntoAxes) {
    struct Case {
        std::vector<int> keys;
        glm::vec2 axes;
    };
    // Opposite keys cancel, two keys for the same direction count once (D with Right gives 1, not
    // 2), and a diagonal is not shortened to unit length: A with Up gives (-1, 1).
    const Case cases[] = {
        {{GLFW_KEY_W}, {0, 1}},
        {{GLFW_KEY_S}, {0, -1}},
        {{GLFW_KEY_A, GLFW_KEY_UP}, {-1, 1}},
        {{GLFW_KEY_RIGHT, GLFW_KEY_DOWN}, {1, -1}},
        {{GLFW_KEY_A, GLFW_KEY_D}, {0, 0}},
        {{GLFW_KEY_D, GLFW_KEY_RIGHT}, {1, 0}},
        {{GLFW_KEY_Q, GLFW_KEY_SPACE}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new translator for each row, because keys pressed in the row before would still be
        // held.
        InputTranslator input(kWindow, kWindow);
        for (int key : c.keys) input.Key(key, GLFW_PRESS);
        EXPECT_EQ(input.NextFrame().MoveKeys(), c.axes) << "first key " << c.keys[0];
    }
}

TEST(InputTranslator, KeyIsPressedInOneFrameThenHeldUntilReleased) {
    InputTranslator input(kWindow, kWindow);
    input.Key(GLFW_KEY_ESCAPE, GLFW_PRESS);
    InputFrame first = input.NextFrame();
    EXPECT_TRUE(first.KeyPressed(Key::Escape));
    EXPECT_TRUE(first.KeyHeld(Key::Escape));
    // GLFW sends repeats while a key stays down; they must neither count as a new press nor end
    // the hold.
    input.Key(GLFW_KEY_ESCAPE, GLFW_REPEAT);
    InputFrame second = input.NextFrame();
    EXPECT_FALSE(second.KeyPressed(Key::Escape));
    EXPECT_TRUE(second.KeyHeld(Key::Escape));
    input.Key(GLFW_KEY_ESCAPE, GLFW_RELEASE);
    EXPECT_FALSE(input.NextFrame().KeyHeld(Key::Escape));
}

// H and F1 are the window's keys for its card of controls; they push no joystick.
TEST(InputTranslator, HelpKeysReachTheFrameWithoutWalking) {
    for (auto [glfw, key] : {std::pair{GLFW_KEY_H, Key::H}, std::pair{GLFW_KEY_F1, Key::F1}}) {
        InputTranslator input(kWindow, kWindow);
        input.Key(glfw, GLFW_PRESS);
        const InputFrame frame = input.NextFrame();
        EXPECT_TRUE(frame.KeyPressed(key));
        EXPECT_EQ(frame.MoveKeys(), glm::vec2(0.0f));
    }
}

TEST(InputTranslator, QuickKeyTapIsHeldForOneFrame) {
    InputTranslator input(kWindow, kWindow);
    input.Key(GLFW_KEY_D, GLFW_PRESS);
    // Both events arrive before the first frame, so the release has to wait one frame or the tap
    // would never be seen as held.
    input.Key(GLFW_KEY_D, GLFW_RELEASE);
    EXPECT_TRUE(input.NextFrame().KeyHeld(Key::D));
    EXPECT_FALSE(input.NextFrame().KeyHeld(Key::D));
}

TEST(InputTranslator, WindowEventsReachTheFrame) {
    InputTranslator input(kWindow, kWindow);
    input.FramebufferResized(1080, 1920);
    input.WindowResized(1080, 1920);
    input.CloseRequested();
    InputFrame frame = input.NextFrame();
    EXPECT_TRUE(frame.resized);
    EXPECT_TRUE(frame.closeRequested);
    EXPECT_EQ(frame.framebufferSize, glm::ivec2(1080, 1920));
    // The resize flag belongs to one frame only and is gone from the next.
    EXPECT_FALSE(input.NextFrame().resized);
}

TEST(CursorToPixels, MapsWindowCoordinatesToFramebufferPixelsFromTheBottom) {
    struct Case {
        glm::dvec2 cursor;
        glm::ivec2 window, framebuffer;
        glm::vec2 pixels;
    };
    // Each axis is scaled by framebuffer over window and y is flipped: for the high-density row, x
    // is 100 * 2 = 200 and y is (960 - 200) * 2 = 1520. A zero window size cannot be divided by,
    // so the scale stays 1 and y becomes 0 - 9 = -9.
    const Case cases[] = {
        {{0, 0}, {540, 960}, {540, 960}, {0, 960}},
        {{540, 960}, {540, 960}, {540, 960}, {540, 0}},
        {{100, 200}, {540, 960}, {1080, 1920}, {200, 1520}},  // a high-density screen
        {{7, 9}, {0, 0}, {0, 0}, {7, -9}},                    // minimised: no scaling
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorToPixels(c.cursor, c.window, c.framebuffer), c.pixels)
            << c.cursor.x << "," << c.cursor.y;
}

}  // namespace
}  // namespace render
