// Fingers, the pointer and keys across frames: what each frame sees after what was fed.
#include "engine/ui/input.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/inputstate.hpp"

using namespace engine;

namespace {

// What a frame shows of one finger: its phase and movement, or nothing.
struct Seen {
    // Empty means FindTouch must return null for the finger in that frame; position and delta are
    // then not compared.
    std::optional<TouchPhase> phase;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
};

struct PhaseCase {
    // Becomes the end of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    // What is fed before each frame, for one finger.
    std::vector<std::function<void(InputState&, int finger)>> feeds;
    // Entry i is checked after the BeginFrame that follows feeds[i], so both lists need the same
    // length.
    std::vector<Seen> expected;  // that finger after each frame
};

// The coordinates are captured by value, while the finger id arrives only when the feed runs; that
// lets one table row be replayed for several fingers.
auto Begin(float x, float y) {
    return [=](InputState& s, int f) { s.BeginTouch({x, y}, f); };
}
auto Move(float x, float y) {
    return [=](InputState& s, int f) { s.MoveTouch({x, y}, f); };
}
auto End() {
    return [](InputState& s, int f) { s.EndTouch(f); };
}
// A frame without input still needs an entry to keep feeds and expected in step, and an empty
// std::function would throw when called.
auto Nothing() {
    return [](InputState&, int) {};
}
// The comma fold calls the feeds left to right, so they reach the state in the order written. The
// order matters: End then Begin replaces a touch, Begin then End is a tap.
template <class... F>
std::function<void(InputState&, int)> All(F... fs) {
    return [=](InputState& s, int f) { (fs(s, f), ...); };
}
Seen None() { return {}; }
Seen At(TouchPhase p, Vector2 pos, Vector2 delta = {0, 0}) { return {p, pos, delta}; }

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class TouchPhases : public ::testing::TestWithParam<PhaseCase> {};

// Finger 0 is also the pointer, which must not change what the finger itself shows.
TEST_P(TouchPhases, EachFrameSeesTheRightPhase) {
    const PhaseCase& c = GetParam();
    // The loop indexes expected by the position in feeds, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(c.feeds.size(), c.expected.size());
    for (int finger : {0, 2}) {
        // A fresh state for each finger, so the second run inherits no touch from the first.
        InputState s;
        for (std::size_t f = 0; f < c.feeds.size(); ++f) {
            c.feeds[f](s, finger);
            s.BeginFrame();
            const Touch* t = s.FindTouch(finger);
            const Seen& want = c.expected[f];
            SCOPED_TRACE("finger " + std::to_string(finger) + ", frame " + std::to_string(f + 1));
            // Must be an ASSERT: once it holds, a non-null touch implies that want.phase has a
            // value, which the dereference below relies on.
            ASSERT_EQ(t != nullptr, want.phase.has_value());
            if (!t) continue;
            EXPECT_EQ(t->phase, *want.phase);
            EXPECT_EQ(t->position, want.position);
            EXPECT_EQ(t->deltaPosition, want.delta);
        }
    }
}

using P = TouchPhase;
// A touch shows at most one phase per frame, so what does not fit waits for the next. In the quick
// swipe, Begin, Move and End come in one feed: frame 1 shows Began at (0,0), frame 2 shows Ended
// at (60,0) with the whole delta of 60, frame 3 nothing. Likewise an End followed by a Begin shows
// Ended first and the new touch a frame later, though nothing more is fed.
INSTANTIATE_TEST_SUITE_P(
    Frames, TouchPhases,
    ::testing::Values(
        PhaseCase{
            "StillFingerIsStationaryAfterItsFirstFrame",
            {Begin(10, 20), Nothing(), Nothing()},
            {At(P::Began, {10, 20}), At(P::Stationary, {10, 20}), At(P::Stationary, {10, 20})}},
        PhaseCase{"MovedOnlyInFramesItMoved",
                  {Begin(10, 20), Move(15, 20), Nothing(), Move(15, 10)},
                  {At(P::Began, {10, 20}), At(P::Moved, {15, 20}, {5, 0}),
                   At(P::Stationary, {15, 20}), At(P::Moved, {15, 10}, {0, -10})}},
        PhaseCase{"EndedIsSeenForExactlyOneFrame",
                  {Begin(1, 1), Nothing(), End(), Nothing()},
                  {At(P::Began, {1, 1}), At(P::Stationary, {1, 1}), At(P::Ended, {1, 1}), None()}},
        PhaseCase{"MovesWithinOneFrameAddUp",
                  {Begin(0, 0), All(Move(3, 0), Move(3, 4)), Nothing()},
                  {At(P::Began, {0, 0}), At(P::Moved, {3, 4}, {3, 4}), At(P::Stationary, {3, 4})}},
        PhaseCase{"BeginAndEndInOneFrameTakeTwoFrames",
                  {All(Begin(5, 5), End()), Nothing(), Nothing()},
                  {At(P::Began, {5, 5}), At(P::Ended, {5, 5}), None()}},
        PhaseCase{"QuickSwipeKeepsItsStartAndEndsWhereItMoved",
                  {All(Begin(0, 0), Move(60, 0), End()), Nothing(), Nothing()},
                  {At(P::Began, {0, 0}), At(P::Ended, {60, 0}, {60, 0}), None()}},
        PhaseCase{"EndThenBeginInOneFrameIsANewTouchNextFrame",
                  {Begin(0, 0), All(End(), Begin(9, 9)), Nothing()},
                  {At(P::Began, {0, 0}), At(P::Ended, {0, 0}), At(P::Began, {9, 9})}},
        PhaseCase{"MoveAndEndOfAFingerThatIsNotDownAreDropped",
                  {All(Move(4, 4), End()), Begin(1, 2), Nothing()},
                  {None(), At(P::Began, {1, 2}), At(P::Stationary, {1, 2})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputStateTest, FingerZeroIsAlsoThePointerButton) {
    InputState s;
    s.BeginTouch({100, 200});
    s.BeginFrame();
    EXPECT_TRUE(s.pointerButtonDown(0));
    EXPECT_TRUE(s.pointerButtonHeld(0));
    EXPECT_EQ(s.pointerPosition(), Vector2(100, 200));
    EXPECT_EQ(s.pointerDelta(), Vector2(0, 0));  // landing is not a movement
    // The delta is the new position minus the old: (110,190) - (100,200) = (10,-10).
    s.MoveTouch({110, 190});
    s.BeginFrame();
    EXPECT_FALSE(s.pointerButtonDown(0));
    EXPECT_EQ(s.pointerDelta(), Vector2(10, -10));
    s.EndTouch();
    s.BeginFrame();
    EXPECT_TRUE(s.pointerButtonUp(0));
    EXPECT_FALSE(s.pointerButtonHeld(0));
    // Nothing is fed before this frame; the up edge has to clear by itself.
    s.BeginFrame();
    EXPECT_FALSE(s.pointerButtonUp(0));
}

// The pointer follows finger 0 only: finger 3 landing at (500,500) neither moves it nor presses it
// again, and finger 0 lifting releases it although finger 3 is still down.
TEST(InputStateTest, SecondFingerLeavesThePointerAlone) {
    InputState s;
    s.BeginTouch({10, 10}, 0);
    s.BeginFrame();
    s.BeginTouch({500, 500}, 3);
    s.MoveTouch({20, 10}, 0);
    s.BeginFrame();
    // An ASSERT, because the lines below index the second touch.
    ASSERT_EQ(s.touchCount(), 2);
    EXPECT_EQ(s.touches()[0].fingerId, 0);  // in the order the fingers went down
    EXPECT_EQ(s.touches()[1].fingerId, 3);
    EXPECT_EQ(s.touches()[1].phase, TouchPhase::Began);
    EXPECT_EQ(s.pointerPosition(), Vector2(20, 10));
    s.EndTouch(0);
    s.BeginFrame();
    EXPECT_TRUE(s.pointerButtonUp(0));
    EXPECT_EQ(s.FindTouch(3)->phase, TouchPhase::Stationary);
}

// Both edges are fed before one frame, so the release is held back to the second. Applied
// together, they would leave the button up and code that polls once per frame would miss the
// click.
TEST(InputStateTest, ClickWithinOneFrameIsDownThenUp) {
    InputState s;
    s.SetPointerButton(1, true);
    s.SetPointerButton(1, false);
    s.BeginFrame();
    EXPECT_TRUE(s.pointerButtonDown(1));
    EXPECT_FALSE(s.pointerButtonUp(1));
    s.BeginFrame();
    EXPECT_TRUE(s.pointerButtonUp(1));
    EXPECT_FALSE(s.pointerButtonHeld(1));
    s.BeginFrame();
    EXPECT_FALSE(s.pointerButtonUp(1));
}

// Down and up are edges that show in the frame where the key changes, while held is the level
// between them: already true in the down frame and already false in the up frame.
TEST(InputStateTest, KeyIsDownOneFrameHeldUntilReleasedAndUpOneFrame) {
    InputState s;
    s.SetKey(KeyCode::W, true);
    s.BeginFrame();
    EXPECT_TRUE(s.keyDown(KeyCode::W));
    EXPECT_TRUE(s.keyHeld(KeyCode::W));
    s.BeginFrame();
    EXPECT_FALSE(s.keyDown(KeyCode::W));
    EXPECT_TRUE(s.keyHeld(KeyCode::W));
    s.SetKey(KeyCode::W, false);
    s.BeginFrame();
    EXPECT_TRUE(s.keyUp(KeyCode::W));
    EXPECT_FALSE(s.keyHeld(KeyCode::W));
}

// Each direction counts once however many of its keys are held, and opposite keys cancel: W, Up
// and A give (-1,1), not (-1,2). The result is not normalised, so a diagonal stays (1,1).
TEST(InputStateTest, MoveKeysCombineWasdAndArrows) {
    struct Case {
        std::vector<KeyCode> keys;
        Vector2 expected;
    };
    const Case cases[] = {
        {{KeyCode::W}, {0, 1}},
        {{KeyCode::DownArrow}, {0, -1}},
        {{KeyCode::A, KeyCode::D}, {0, 0}},
        {{KeyCode::UpArrow, KeyCode::RightArrow}, {1, 1}},
        {{KeyCode::W, KeyCode::UpArrow, KeyCode::A}, {-1, 1}},
        {{KeyCode::Space}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new state per case, since keys are not released at the end of one.
        InputState s;
        for (KeyCode k : c.keys) s.SetKey(k, true);
        s.BeginFrame();
        EXPECT_EQ(s.moveKeys(), c.expected) << "with " << c.keys.size() << " keys";
    }
}

// Count doubles as the answer for a name that matches no key, so callers must compare with it
// before using the result.
TEST(InputStateTest, KeyNamesFromScripts) {
    EXPECT_EQ(KeyFromName("W"), KeyCode::W);
    EXPECT_EQ(KeyFromName("up"), KeyCode::UpArrow);
    EXPECT_EQ(KeyFromName("LeftArrow"), KeyCode::LeftArrow);
    EXPECT_EQ(KeyFromName("esc"), KeyCode::Escape);
    EXPECT_EQ(KeyFromName("jump"), KeyCode::Count);
}

TEST(InputStateTest, ResetLetsGoOfEverything) {
    InputState s;
    s.BeginTouch({1, 1});
    s.SetKey(KeyCode::A, true);
    s.SetHeldDirection({1, 0});
    s.BeginFrame();
    s.EndTouch();  // still queued
    // Has to drop the applied state as well as the queue; the frame that follows would bring out
    // anything left in either.
    s.Reset();
    s.BeginFrame();
    EXPECT_EQ(s.touchCount(), 0);
    EXPECT_FALSE(s.keyHeld(KeyCode::A));
    EXPECT_FALSE(s.pointerButtonHeld(0));
    EXPECT_EQ(s.heldDirection(), Vector2(0, 0));
}

// ---- the running game's input, through the engine's frames ----

// Feeds a touch from its per-frame step on a chosen frame, and notes what each frame saw.
struct Feeder : Behaviour {
    int feedOnFrame = 2;
    int frame = 0;
    std::vector<int> seen;
    void Update() override {
        // Incremented first, so frames count from 1 and feedOnFrame = 2 means the second Update.
        ++frame;
        // Noted before feeding, so the entry for the feeding frame shows the state that frame
        // began with.
        seen.push_back(Input::touchCount());
        if (frame == feedOnFrame) Input::BeginTouch({50, 50});
    }
};

// The touch is fed inside frame 2, after that frame noted 0, and is applied when frame 3 begins;
// it stays down, hence 0, 0, 1, 1.
TEST(InputTest, FedInputTakesEffectAtTheStartOfTheNextFrame) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    Feeder& f = engine.scene().Create("feeder").AddComponent<Feeder>();
    engine.RunFrames(4);
    EXPECT_EQ(f.seen, (std::vector<int>{0, 0, 1, 1}));
}

// Input is reached through static calls, so one engine's fingers and keys could leak into the
// next. The inner scope destroys the first engine, with a touch down and a release queued, before
// the second is built.
TEST(InputTest, ANewEngineStartsWithNoFingersDown) {
    {
        Engine engine;
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Input::BeginTouch({10, 10});
        Input::SetKey(KeyCode::D, true);
        engine.Frame();
        ASSERT_EQ(Input::touchCount(), 1);
        Input::EndTouch();  // queued when the engine goes away
    }
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    // Checked before the first frame for state left applied, and again after it for input left
    // queued.
    EXPECT_EQ(Input::touchCount(), 0);
    engine.Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    Input::BeginTouch({20, 20});  // and the new engine is hooked up too
    engine.Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST(InputTest, MouseAxesAreATenthOfTheMovementInPixels) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    Input::SetPointerPosition({100, 100});
    engine.Frame();
    // Moves by (30,-10) pixels, which the axes report as 3 and -1.
    Input::SetPointerPosition({130, 90});
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    // With no new position the movement of this frame is zero, so the axis falls back to 0 at
    // once.
    engine.Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST(InputTest, UnknownAxisReadsZeroAndIsReportedOnce) {
    Log::SetEcho(false);
    // Empties the recent lines so that the count below covers just the two calls that follow.
    Log::ClearRecent();
    EXPECT_EQ(Input::GetAxis("Fire1"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Fire1"), 0.0f);
    int lines = 0;
    for (auto& l : Log::Recent())
        if (l.find("Fire1") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

// Nothing is touching, so index 3 is past the end. The default touch has fingerId 0, which is also
// a real finger's id, so callers must go by touchCount and not by the id.
TEST(InputTest, GetTouchOutOfRangeGivesADefaultTouch) {
    Engine engine;
    Log::SetEcho(false);
    Touch t = Input::GetTouch(3);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.position, Vector2(0, 0));
}

}  // namespace
