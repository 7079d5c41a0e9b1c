// The window's card for a rewarded video: what of the player's input closes the video early
// (a tap or click let go on the close control, Esc), what the game still gets under it
// (nothing of the player's), its countdown, and that a video's end forgets a press half made.
#include "render/video_overlay.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "render/draw_list.hpp"

namespace render {
namespace {

// Feeds hand-made input frames through a VideoOverlay and checks what comes out, with no window
// needed. Follow() tells the overlay whether a video is on, its length and the seconds played;
// Filter() takes a frame of input, notes presses on the close control and returns what the game
// may have; TakeCloseRequest() hands over a close once. The overlay remembers fingers and presses
// between calls, so the order of the calls is what most tests are about.
constexpr glm::ivec2 kScreen{540, 960};

// The middle of the control, worked out from the overlay's own layout, so the tests keep hitting
// it if it is moved or resized.
glm::vec2 OnClose() {
    const VideoOverlay::Box box = VideoOverlay::CloseControl(kScreen);
    return box.corner + box.size * 0.5f;
}
// Has to stay outside the close control on kScreen, or the cases that press or let go elsewhere
// lose their meaning.
const glm::vec2 kElsewhere{270.0f, 300.0f};

// Carries the same screen size that OnClose() uses, so the pointer positions and the control's box
// are in the same pixels.
InputFrame Frame() {
    InputFrame in;
    in.framebufferSize = kScreen;
    return in;
}
InputFrame PointerDown(glm::vec2 at) {
    InputFrame in = Frame();
    // The frame of a press reports the button as both gone down and held; the frame of the release
    // in PointerUp() sets neither.
    in.pointerDown = in.pointerHeld = true;
    in.pointerPosition = at;
    return in;
}
InputFrame PointerUp(glm::vec2 at) {
    InputFrame in = Frame();
    in.pointerUp = true;
    in.pointerPosition = at;
    return in;
}
// Sets no pointer flags, so a case built from it tests the touch path alone.
InputFrame Finger(int id, TouchPhase phase, glm::vec2 at) {
    InputFrame in = Frame();
    in.touches.push_back({id, phase, at, {0.0f, 0.0f}});
    return in;
}
InputFrame Esc() {
    InputFrame in = Frame();
    in.keysPressed[static_cast<int>(Key::Escape)] = true;
    in.keysHeld[static_cast<int>(Key::Escape)] = true;
    return in;
}

// A close needs the press and the release both on the control and by the same finger: finger 1
// down and finger 3 up closes nothing, nor does a cancelled touch. Esc needs only its press.
TEST(VideoOverlay, WhatClosesTheVideoEarly) {
    struct Case {
        const char* what;
        std::vector<InputFrame> frames;
        bool closes;
    };
    const Case cases[] = {
        {"a click let go on the close control",
         {PointerDown(OnClose()), PointerUp(OnClose())},
         true},
        {"a tap of a second finger on it",
         {Finger(1, TouchPhase::Began, OnClose()), Finger(1, TouchPhase::Ended, OnClose())},
         true},
        {"Esc", {Esc()}, true},
        {"pressed on it, let go elsewhere", {PointerDown(OnClose()), PointerUp(kElsewhere)}, false},
        {"pressed elsewhere, let go on it", {PointerDown(kElsewhere), PointerUp(OnClose())}, false},
        {"a finger down on it, cancelled",
         {Finger(2, TouchPhase::Began, OnClose()), Finger(2, TouchPhase::Canceled, OnClose())},
         false},
        {"another finger lifted on it",
         {Finger(1, TouchPhase::Began, OnClose()), Finger(3, TouchPhase::Ended, OnClose())},
         false},
        {"a click anywhere else", {PointerDown(kElsewhere), PointerUp(kElsewhere)}, false},
        {"nothing done", {Frame(), Frame()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new overlay for each case, so a press left unfinished by one cannot complete in the
        // next.
        VideoOverlay video;
        video.Follow(true, 30, 4);
        bool closed = false;
        for (const InputFrame& in : c.frames) {
            const InputFrame out = video.Filter(in);
            EXPECT_FALSE(out.pointerDown || out.pointerHeld || out.pointerUp);
            EXPECT_TRUE(out.touches.empty());
            EXPECT_FALSE(out.KeyPressed(Key::Escape)) << "the game gets no keys under the video";
            // The call stands before the || so that it is made on every frame; the other way
            // round, a close already seen would skip it and could leave a second request unnoticed
            // until the check after the loop.
            closed = video.TakeCloseRequest() || closed;
        }
        EXPECT_EQ(closed, c.closes);
        EXPECT_FALSE(video.TakeCloseRequest()) << "each close is taken once";
    }
}

TEST(VideoOverlay, WithoutAVideoEverythingReachesTheGameAndNothingCloses) {
    VideoOverlay video;
    // The same click and key that would close a video, but Follow() was never called.
    for (const InputFrame& in : {PointerDown(OnClose()), PointerUp(OnClose()), Esc()}) {
        const InputFrame out = video.Filter(in);
        EXPECT_EQ(out.pointerDown, in.pointerDown);
        EXPECT_EQ(out.pointerUp, in.pointerUp);
        EXPECT_EQ(out.KeyPressed(Key::Escape), in.KeyPressed(Key::Escape));
    }
    EXPECT_FALSE(video.shown());
    EXPECT_FALSE(video.TakeCloseRequest());
    DrawList list;
    video.Draw(list, kScreen);
    EXPECT_TRUE(list.screen.empty());
}

TEST(VideoOverlay, AFingerTheGameHeldWhenTheVideoCameIsCancelledForItOnce) {
    VideoOverlay video;
    // Input goes through Filter() before a video too; that is how the overlay knows which fingers
    // the game holds when one starts.
    video.Filter(Finger(0, TouchPhase::Began, kElsewhere));  // the joystick's drag
    video.Filter(Finger(0, TouchPhase::Moved, kElsewhere));
    video.Filter(Finger(4, TouchPhase::Began, kElsewhere));  // a tap, lifted before the video
    video.Filter(Finger(4, TouchPhase::Ended, kElsewhere));
    video.Follow(true, 30, 0);

    // The finger only moved, yet the game is handed a cancel in its place, so its drag ends
    // instead of hanging while the video hides the real release.
    const InputFrame first = video.Filter(Finger(0, TouchPhase::Moved, kElsewhere));
    ASSERT_EQ(first.touches.size(), 1u) << "only the finger still down";
    EXPECT_EQ(first.touches[0].fingerId, 0);
    EXPECT_EQ(first.touches[0].phase, TouchPhase::Canceled);
    EXPECT_TRUE(video.Filter(Finger(0, TouchPhase::Moved, kElsewhere)).touches.empty())
        << "cancelled once";

    // A finger that went down under the card is not the game's to cancel afterwards.
    video.Filter(Finger(2, TouchPhase::Began, kElsewhere));
    video.Follow(false, 0, 0);
    video.Follow(true, 30, 0);
    // Finger 0 was already cancelled and finger 2 was never shown to the game, so a new video has
    // nothing to cancel.
    EXPECT_TRUE(video.Filter(Frame()).touches.empty());
}

TEST(VideoOverlay, AVideosEndForgetsAPressHalfMadeAndAnUntakenClose) {
    VideoOverlay video;
    video.Follow(true, 30, 1);
    video.Filter(PointerDown(OnClose()));
    // Ending the video has to drop the press on the control; otherwise the release below would
    // complete it and close the next video.
    video.Follow(false, 0, 0);  // the countdown ran out: rewarded
    video.Follow(true, 30, 0);  // the next video
    video.Filter(PointerUp(OnClose()));
    EXPECT_FALSE(video.TakeCloseRequest()) << "the press was made on the video before";

    // The request this raises is deliberately not taken before the video ends.
    video.Filter(Esc());
    video.Follow(false, 0, 0);
    video.Follow(true, 30, 0);
    EXPECT_FALSE(video.TakeCloseRequest()) << "an Esc for a video gone does not close the next";
}

// Seconds left are rounded up, so 0 shows only once the video is through: 30 - 12.5 = 17.5 gives
// 18, and 30 - 29.99 gives 1. Playing past the end stays at 0 rather than going to -15, and a
// video of no length counts as earned at once.
TEST(VideoOverlay, CountsDownTheWholeSecondsLeft) {
    struct Case {
        double length, played;
        int left;
        const char* text;
    };
    const Case cases[] = {
        {30, 0, 30, "Reward in 30 s"},    {30, 0.2, 30, "Reward in 30 s"},
        {30, 12.5, 18, "Reward in 18 s"}, {30, 29.99, 1, "Reward in 1 s"},
        {30, 30, 0, "Reward earned"},     {30, 45, 0, "Reward earned"},
        {0, 0, 0, "Reward earned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.played << " of " << c.length);
        VideoOverlay video;
        video.Follow(true, c.length, c.played);
        EXPECT_EQ(video.secondsLeft(), c.left);
        EXPECT_EQ(video.CountdownText(), c.text);
    }
}

TEST(VideoOverlay, CoversTheScreenWithTheCountdownAndACloseControlInsideIt) {
    // Upright, wide and very small screens; at 64 by 64 a control of fixed size or margin could
    // easily stick out.
    for (const glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(1080, 1920),
                                    glm::ivec2(1920, 1080), glm::ivec2(64, 64)}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        VideoOverlay video;
        video.Follow(true, 30, 10);
        DrawList list;
        video.Draw(list, screen);
        ASSERT_FALSE(list.screen.empty());
        const auto* shade = std::get_if<RectItem>(&list.screen.front());
        // get_if gives null when the first item is not a rectangle, and the assert stops the test
        // before it is read.
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->size, glm::vec2(screen)) << "the cafe is covered";
        bool countdown = false;
        // The text is searched for rather than indexed, since only the shade's place at the front
        // is fixed. With 10 of 30 seconds played it must say 20.
        for (const ScreenItem& item : list.screen)
            if (const auto* t = std::get_if<TextItem>(&item))
                countdown = countdown || t->text == "Reward in 20 s";
        EXPECT_TRUE(countdown);
        const VideoOverlay::Box close = VideoOverlay::CloseControl(screen);
        EXPECT_GT(close.size.x, 0.0f);
        EXPECT_GE(close.corner.x, 0.0f);
        EXPECT_GE(close.corner.y, 0.0f);
        EXPECT_LE(close.corner.x + close.size.x, float(screen.x));
        EXPECT_LE(close.corner.y + close.size.y, float(screen.y));
    }
}

}  // namespace
}  // namespace render
