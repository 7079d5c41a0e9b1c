// The small presentation helpers, one case each in a table: the follower's target let go, the
// speed-up button's action swapped, the breathing scale with no swing, the frame-rate label's
// rounding, and the panel that replays its tween each time it is switched on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/tween_animation.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/fps_handler.hpp"
#include "game/ui/play_fx.hpp"
#include "game/ui/sinus.hpp"
#include "game/ui/ui_transform_follower.hpp"

namespace {

using namespace engine;
using cafe::FPSHandler;

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores. The function gets an engine with an empty scene.
struct HelperCase {
    const char* name;
    std::function<void(Engine&)> run;
};

class UiHelpers : public ::testing::TestWithParam<HelperCase> {};

// Each case has its own engine, so no object carries over to the next. The fixed 1/60 second is
// also what the frame-rate label shows as 60.
TEST_P(UiHelpers, EdgeCase) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    GetParam().run(engine);
}

// The first frame must move the button off the origin, or the later comparison would prove
// nothing. The call without an argument lets the target go; after that, moving the target must
// leave the button where it was.
void FollowerStaysWhereItWasLastPlaced(Engine& e) {
    GameObject& cam = e.scene().Create("camera");
    cam.AddComponent<Camera>().isMain = true;
    GameObject& target = e.scene().Create("target");
    target.transform().set_position({1, 0, 10});
    GameObject& ui = e.scene().Create("button");
    auto& follower = ui.AddComponent<cafe::UiTransformFollower>();
    follower.SetFollowTransform(target.transform());
    e.Frame();
    const Vector3 placed = ui.transform().position();
    EXPECT_NE(placed, Vector3(0, 0, 0));
    follower.SetFollowTransform();
    target.transform().set_position({-3, 0, 20});
    e.RunFrames(3);
    EXPECT_EQ(ui.transform().position(), placed);
}

// Setting a function replaces the earlier one. If it were added instead, one press would raise
// both counters.
void SecondActionIsTheOnlyOne(Engine& e) {
    GameObject& ui = e.scene().Create("button");
    auto& button = ui.AddComponent<Button>();
    auto& follower = ui.AddComponent<cafe::UiTransformFollower>();
    int first = 0, second = 0;
    follower.SetFunction([&first] { ++first; });
    follower.SetFunction([&second] { ++second; });
    button.onClick.Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The scale is the start scale times (offset + amplitude x sine), so with no amplitude {2, 3, 4} x
// 0.5 = {1, 1.5, 2} whatever the frequency. Checking each frame would show a factor applied to the
// previous frame's result, which would halve the scale again and again.
void NoSwingKeepsTheStartScaleTimesTheOffset(Engine& e) {
    GameObject& o = e.scene().Create("star");
    o.transform().set_localScale({2, 3, 4});
    auto& sinus = o.AddComponent<cafe::Sinus>();
    sinus._frequency = 1.3f;
    sinus._amplitude = 0;
    sinus._offcet = 0.5f;
    for (int i = 0; i < 20; ++i) {
        e.Frame();
        EXPECT_EQ(o.transform().localScale(), Vector3(1, 1.5f, 2));
    }
}

// After one second at 0.25 swings a second the sine is at its top of 1, so a start scale of 1
// becomes 1 + 0.2 = 1.2. The offset is left at its default.
void SwingFollowsTheGameClock(Engine& e) {
    GameObject& o = e.scene().Create("star");
    auto& sinus = o.AddComponent<cafe::Sinus>();
    sinus._frequency = 0.25f;  // a quarter swing a second: the top after one second
    sinus._amplitude = 0.2f;
    e.RunSeconds(1);
    EXPECT_NEAR(o.transform().localScale().x, 1.2f, 1e-3f);
}

// The rate is one divided by the frame time, rounded to the nearest whole number. A zero frame
// time has no rate and gives -1.
void FrameRateRoundsHalvesToEven(Engine& e) {
    EXPECT_EQ(FPSHandler::FrameRate(1.0f / 60.0f), 60);
    // Half a frame a second is the one half a float frame time gives exactly: to the even 0.
    EXPECT_EQ(FPSHandler::FrameRate(2.0f), 0);
    // One third is not exact in a float, so its inverse may miss 3 slightly; rounding absorbs
    // that.
    EXPECT_EQ(FPSHandler::FrameRate(1.0f / 3), 3);
    EXPECT_EQ(FPSHandler::FrameRate(0), -1);
    GameObject& label = e.scene().Create("fps");
    label.AddComponent<Text>();
    label.AddComponent<FPSHandler>();
    e.Frame();
    EXPECT_EQ(label.GetComponent<Text>()->text, "60");
}

// The component plays the tween when it is enabled, which first happens as it is added to the
// active panel. The one-second wait lets that first run of 0.5 seconds finish, so isPlaying()
// after the switch can come only from the replay.
void PanelReplaysItsTweenWhenSwitchedOn(Engine& e) {
    GameObject& panel = e.scene().Create("panel");
    auto& tween = panel.AddComponent<TweenAnimation>();
    tween.kind = TweenAnimation::Kind::Scale;
    tween.endValue = {2, 2, 2};
    tween.duration = 0.5f;
    // With autoplay off, the tween does not start by itself, and whatever plays it is the
    // component under test.
    tween.autoplay = false;
    panel.AddComponent<cafe::PlayFX>();
    e.RunSeconds(1);
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_TRUE(tween.isPlaying());
    e.RunSeconds(1);
    EXPECT_NEAR(panel.transform().localScale().x, 2, 1e-3f);
    // Without a tween to replay it says so, and does nothing else.
    Log::ClearRecent();
    GameObject& bare = e.scene().Create("bare");
    bare.AddComponent<cafe::PlayFX>();
    // An assertion that stops the case, because back() on an empty list is undefined. No frame is
    // needed first: the message is logged as the component is added.
    ASSERT_FALSE(Log::Recent().empty());
    EXPECT_NE(Log::Recent().back().find("no tween animation"), std::string::npos);
}

// The last argument turns each name into the test's suffix; a new helper case needs a function
// above and a row here.
INSTANTIATE_TEST_SUITE_P(
    Table, UiHelpers,
    ::testing::Values(HelperCase{"FollowerLetGo", FollowerStaysWhereItWasLastPlaced},
                      HelperCase{"SetFunctionTwice", SecondActionIsTheOnlyOne},
                      HelperCase{"SinusWithoutAmplitude", NoSwingKeepsTheStartScaleTimesTheOffset},
                      HelperCase{"SinusSwing", SwingFollowsTheGameClock},
                      HelperCase{"FrameRate", FrameRateRoundsHalvesToEven},
                      HelperCase{"PlayFXOnEnable", PanelReplaysItsTweenWhenSwitchedOn}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
