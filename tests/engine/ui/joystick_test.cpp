// The on-screen joystick: direction from drags, keys and held directions, and its reset.
#include "engine/ui/joystick.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "uitestkit.hpp"

namespace uitest {
namespace {

// Compares each component within 1e-4, for directions and positions that went through a division
// or a scale. A NaN component fails, as its comparison is false.
MATCHER_P(NearVec, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-4f && std::abs(arg.y - expected.y) < 1e-4f;
}

// Sets up a 400x400 joystick centred on (540,400) with a 300 wide ring and a knob inside it. Half
// the ring, 150, is the radius the tests divide by: 75 pixels of drag at scale 1 read as 0.5.
class JoystickTest : public UiScene {
  protected:
    JoystickTest() : canvas(MakeCanvas()) {
        GameObject& o = scene().Create("Joystick", &canvas.transform());
        o.transform().set_position({540, 400, 0});
        stick = &o.AddComponent<Joystick>();
        // Only a Joystick was added, so this relies on that bringing a UIRect along.
        o.GetComponent<UIRect>()->size = {400, 400};
        GameObject& ring = scene().Create("Ring", &o.transform());
        ring.AddComponent<UIRect>().size = {300, 300};
        ring.transform().set_localPosition({0, 0, 0});
        GameObject& knob = scene().Create("Knob", &ring.transform());
        knob.AddComponent<UIRect>().size = {120, 120};
        stick->background = ring.GetComponent<UIRect>();
        stick->handle = knob.GetComponent<UIRect>();
        // Lays the canvas out once, so each test feeds its first touch into a settled scene.
        engine.Frame();
    }
    // Reads the knob's transform rather than handlePosition, so it checks where the knob really is
    // in the scene.
    Vector2 KnobAt() const {
        Vector3 p = stick->handle->transform().position();
        return {p.x, p.y};
    }
    Canvas& canvas;
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, DragGivesTheDirectionOfTheFingerFromWhereItWentDown) {
    Input::BeginTouch({700, 1200});  // floating: the ring comes to the finger
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0, 0)));
    EXPECT_TRUE(stick->dragging);
    EXPECT_EQ(stick->backgroundPosition, Vector2(700, 1200));
    // 75 pixels right of the landing point over a radius of 150 gives 0.5.
    Input::MoveTouch({775, 1200});
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0.5f, 0)));
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
    EXPECT_THAT(KnobAt(), NearVec(Vector2(775, 1200)));
    // The offset (-300,400) has length 500, so it is cut to length 1: (-0.6,0.8). The knob stops
    // on the ring's edge, at 150 times that: (-90,120) from the centre.
    Input::MoveTouch({700 - 300, 1200 + 400});  // far beyond the ring: length 1
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(-0.6f, 0.8f)));
    EXPECT_THAT(KnobAt(), NearVec(Vector2(700 - 90, 1200 + 120)));
}

// The floating ring has moved to (700,1200) by then, so release must restore both the stored
// position and the transforms to (540,400).
TEST_F(JoystickTest, LettingGoReturnsToZeroAndPutsTheRingBack) {
    Input::BeginTouch({700, 1200});
    engine.Frame();
    Input::MoveTouch({800, 1200});
    engine.Frame();
    ASSERT_GT(stick->Horizontal(), 0);
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_FALSE(stick->dragging);
    EXPECT_EQ(stick->backgroundPosition, Vector2(540, 400));
    EXPECT_THAT(KnobAt(), NearVec(Vector2(540, 400)));
    Vector3 ring = stick->background->transform().position();
    EXPECT_THAT(Vector2(ring.x, ring.y), NearVec(Vector2(540, 400)));
}

TEST_F(JoystickTest, StillFingerKeepsItsDirection) {
    Input::BeginTouch({700, 1200});
    engine.Frame();
    Input::MoveTouch({700, 1275});
    engine.Frame();
    // No movement arrives in these frames; the direction must come from where the finger is, not
    // from its delta, or it would drop to zero.
    engine.RunFrames(5);
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0, 0.5f)));
}

TEST_F(JoystickTest, TouchThatStartsOnAButtonIsNotADrag) {
    int clicks = 0;
    Button& b = MakeButton(canvas.transform(), "Settings", {900, 1800});
    b.onClick.AddListener([&] { ++clicks; });
    // Confirms that the button is really hit at this point; otherwise the missing drag below would
    // prove nothing.
    EXPECT_TRUE(ui().PointerOverUI({900, 1800}));
    Input::BeginTouch({900, 1800});
    engine.Frame();
    // 200 pixels away from the button, more than a full radius, yet the touch stays the button's
    // because ownership is settled where it began.
    Input::MoveTouch({700, 1800});
    engine.Frame();
    EXPECT_FALSE(stick->dragging);
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    Input::MoveTouch({900, 1800});
    engine.Frame();
    // Released back over the button, so the press still ends as one click.
    Input::EndTouch();
    engine.Frame();
    EXPECT_EQ(clicks, 1);
}

// The counterpart of the button case: a graphic under the finger blocks a drag unless it is the
// joystick's own.
TEST_F(JoystickTest, TouchOnTheJoysticksOwnGraphicIsADrag) {
    stick->gameObject().AddComponent<Image>();  // a visible pad
    Input::BeginTouch({540, 400});
    engine.Frame();
    EXPECT_TRUE(stick->dragging);
}

TEST_F(JoystickTest, WithoutWholeScreenOnlyItsOwnAreaStartsADrag) {
    stick->wholeScreen = false;
    Input::BeginTouch({540, 1500});  // outside the 400x400 area around (540, 400)
    engine.Frame();
    EXPECT_FALSE(stick->dragging);
    // Lifts the first finger, as a drag can only start with a new touch. The area spans 340 to 740
    // across and 200 to 600 up, so (600,450) lies inside it.
    Input::EndTouch();
    engine.Frame();
    Input::BeginTouch({600, 450});
    engine.Frame();
    EXPECT_TRUE(stick->dragging);
}

TEST_F(JoystickTest, FixedRingMeasuresFromItsOwnCentre) {
    // The ring no longer comes to the finger, so a touch 150 to the right reads 1 in its first
    // frame, where a floating ring would read 0.
    stick->floating = false;
    Input::BeginTouch({540 + 150, 400});  // already at full deflection
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(1, 0)));
    Vector3 ring = stick->background->transform().position();
    EXPECT_THAT(Vector2(ring.x, ring.y), NearVec(Vector2(540, 400)));
}

TEST_F(JoystickTest, DeadZoneSwallowsSmallDeflections) {
    // Is a fraction of the radius, here 30 pixels. Beyond it the deflection passes unchanged: 60 /
    // 150 stays 0.4 and is not stretched to start from zero at the zone's edge.
    stick->deadZone = 0.2f;
    Input::BeginTouch({700, 1200});
    engine.Frame();
    Input::MoveTouch({720, 1200});  // 0.13 of the radius
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    Input::MoveTouch({760, 1200});  // 0.4
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0.4f, 0)));
}

TEST_F(JoystickTest, RadiusScalesWithTheCanvas) {
    Screen::SetSize(540, 960);
    // The canvas takes its new scale of 0.5 in this frame, before the touch lands; the radius is
    // then 75 pixels.
    engine.Frame();
    Input::BeginTouch({300, 600});
    engine.Frame();
    Input::MoveTouch({300 + 75, 600});  // 150 canvas units at half scale
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(1, 0)));
}

TEST_F(JoystickTest, KeysPushItAndDiagonalsAreUnitLength) {
    struct Case {
        std::vector<KeyCode> keys;
        Vector2 expected;
    };
    // Keys S and D add up to (1,-1), which is brought to length 1: about (0.707,-0.707).
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{KeyCode::W}, {0, 1}},
        {{KeyCode::LeftArrow}, {-1, 0}},
        {{KeyCode::S, KeyCode::D}, {d, -d}},
        {{}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (KeyCode k : c.keys) Input::SetKey(k, true);
        engine.Frame();
        EXPECT_THAT(stick->Direction(), NearVec(c.expected)) << c.keys.size() << " keys";
        // The same joystick serves each case, so the keys are released and a frame is run before
        // the next.
        for (KeyCode k : c.keys) Input::SetKey(k, false);
        engine.Frame();
        EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    }
    stick->useKeys = false;
    Input::SetKey(KeyCode::W, true);
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

TEST_F(JoystickTest, HeldDirectionFromScriptsTakesEffectNextFrameUntilReleased) {
    // Static, so a script needs no joystick at hand. The value waits for the next frame, which is
    // why the direction is still zero right after the call.
    Joystick::SetHeld({0.3f, 0.4f});
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0.3f, 0.4f)));
    // The knob shows a held direction too: 0.3 and 0.4 of the radius 150 are 45 and 60.
    EXPECT_THAT(KnobAt(), NearVec(Vector2(540 + 45, 400 + 60)));
    engine.RunFrames(10);
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0.3f, 0.4f)));
    // Length 5 is cut to 1, giving (0.6,0.8), whereas the shorter (0.3,0.4) above kept its length.
    Joystick::SetHeld({3, 4});
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0.6f, 0.8f)));
    Joystick::SetHeld({0, 0});
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    Joystick::SetHeld({1, 0});
    // The last call before a frame wins, and a NaN counts as zero instead of leaving the earlier
    // (1,0) in force.
    Joystick::SetHeld({std::nanf(""), 1});  // a broken script value lets go
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

// After the reset a still finger must not bring the old 0.5 back. The drag itself goes on from the
// same origin: the later move to (700,1275) is 75 above the landing point, hence (0,0.5).
TEST_F(JoystickTest, ResetDuringADragHoldsUntilTheFingerMoves) {
    Input::BeginTouch({700, 1200});
    engine.Frame();
    Input::MoveTouch({775, 1200});
    engine.Frame();
    stick->ResetDirection();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_EQ(stick->handlePosition, stick->backgroundPosition);
    engine.RunFrames(3);  // the finger stays where it is
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    Input::MoveTouch({700, 1275});
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0, 0.5f)));
}

// Unlike a resting finger, a held direction is applied again in the next frame, because the reset
// does not clear what SetHeld stored. The knob recentres at once, without waiting for a frame.
TEST_F(JoystickTest, ResetOfAHeldDirectionLastsTheRestOfTheFrame) {
    Joystick::SetHeld({1, 0});
    engine.Frame();
    stick->ResetDirection();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_THAT(KnobAt(), NearVec(Vector2(540, 400)));
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(1, 0)));
}

// Reads the joystick in its per-frame step; made before the joystick, so it runs first.
struct EarlyReader : Behaviour {
    Ref<Joystick> stick;
    Vector2 seen{0, 0};
    void Update() override {
        if (stick) seen = stick->Direction();
    }
};

// Direction() has to include this frame's input even before the joystick's own Update. A value
// computed only there would give the reader the previous frame's zero.
TEST(JoystickOrder, ReaderThatRunsBeforeTheJoystickSeesThisFramesInput) {
    // The screen size is static and another test changes it, so it is put back first.
    Screen::Reset();
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    EarlyReader& reader = engine.scene().Create("Player").AddComponent<EarlyReader>();
    GameObject& canvas = engine.scene().Create("Canvas");
    canvas.AddComponent<Canvas>();
    Joystick& stick =
        engine.scene().Create("Joystick", &canvas.transform()).AddComponent<Joystick>();
    reader.stick = &stick;
    engine.Frame();
    Input::BeginTouch({500, 500});
    engine.Frame();
    Input::MoveTouch({500, 575});
    engine.Frame();
    EXPECT_THAT(reader.seen, NearVec(Vector2(0, 0.5f)));
}

// Resets the joystick in its per-frame step and reads it late in the frame, as the player's
// GoTo and its movement step do.
struct EarlyResetter : Behaviour {
    Ref<Joystick> stick;
    bool reset = false;
    // Starts at a value no direction can have, so a LateUpdate that never ran would fail the check
    // for zero.
    Vector2 seenLate{9, 9};
    void Update() override {
        if (reset && stick) stick->ResetDirection();
    }
    void LateUpdate() override {
        if (stick) seenLate = stick->Direction();
    }
};

// The move of 75 and the reset fall in one frame, the reset coming before the joystick's Update,
// which must not compute 0.5 again. Once resetting stops, the finger at (575,575) is (75,75) from
// its start: (0.5,0.5), shorter than 1 and so not cut.
TEST(JoystickOrder, ResetBeforeTheJoysticksOwnStepHoldsForThatFrame) {
    Screen::Reset();
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    EarlyResetter& early = engine.scene().Create("Player").AddComponent<EarlyResetter>();
    GameObject& canvas = engine.scene().Create("Canvas");
    canvas.AddComponent<Canvas>();
    Joystick& stick =
        engine.scene().Create("Joystick", &canvas.transform()).AddComponent<Joystick>();
    early.stick = &stick;
    Input::BeginTouch({500, 500});
    engine.Frame();
    Input::MoveTouch({500, 575});
    early.reset = true;
    engine.Frame();
    EXPECT_EQ(early.seenLate, Vector2(0, 0));
    early.reset = false;
    Input::MoveTouch({575, 575});
    engine.Frame();
    EXPECT_THAT(early.seenLate, NearVec(Vector2(0.5f, 0.5f)));
}

TEST_F(JoystickTest, SwitchedOffJoystickReadsZero) {
    Joystick::SetHeld({1, 0});
    engine.Frame();
    stick->set_enabled(false);
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    // The held direction was never released, so it applies again as soon as the joystick is back
    // on.
    stick->set_enabled(true);
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(1, 0)));
}

TEST_F(JoystickTest, MouseDragWorksLikeAFinger) {
    // The position is fed before the button, so the drag starts at (700,1200); 150 pixels down
    // from there is full deflection.
    Input::SetPointerPosition({700, 1200});
    Input::SetPointerButton(0, true);
    engine.Frame();
    EXPECT_TRUE(stick->dragging);
    Input::SetPointerPosition({700, 1050});
    engine.Frame();
    EXPECT_THAT(stick->Direction(), NearVec(Vector2(0, -1)));
    Input::SetPointerButton(0, false);
    engine.Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

}  // namespace
}  // namespace uitest
